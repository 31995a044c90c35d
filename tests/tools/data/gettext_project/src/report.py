# The file manager's report window.
from gettext import gettext as _, ngettext


def summary(user, count):
    # TRANSLATORS: {user} is a login name
    print(_("Report for {user}").format(user=user))
    print(ngettext("{count} folder scanned", "{count} folders scanned", count).format(count=count))
    print(_("Saved %(name)s") % {"name": "report.txt"})
