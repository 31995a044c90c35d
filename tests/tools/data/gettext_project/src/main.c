/* A file manager's texts, as a gettext project marks them. */
#include <libintl.h>
#include <stdio.h>

#define _(s) gettext(s)
#define N_(s) s

static const char *months[] = {
    /* TRANSLATORS: a full month name, in the date picker */
    N_("May"),
};

void show(const char *name, unsigned long files, unsigned long bytes, int day) {
    printf("%s\n", _("Open"));
    /* TRANSLATORS: the state of a file, not the menu item */
    printf("%s\n", pgettext("file state", "Open"));
    /* TRANSLATORS: at most three letters */
    printf("%s\n", pgettext("abbrev. month", "May"));
    printf(_("File %s is %lu bytes long"), name, bytes);
    /* TRANSLATORS: the count of files in the folder */
    printf(ngettext("%lu file", "%lu files", files), files);
    printf(ngettext("Delete %lu selected item?", "Delete %lu selected items?", files), files);
    printf(npgettext("disk", "%d day left", "%d days left", day), day);
    printf("%s\n", _("Delete the selected files?"));
    printf("%s\n", months[0]);
}
