/*
 * Writes the report on a catalog as one self-contained HTML page: markup with the summary, then
 * blocks of JSON, then a script that builds the tables of findings and texts from those blocks.
 * Page first collects statistics and finding codes from the input, writes the markup into a
 * string, and hands it and the blocks on to the sink through PageOut and DataBlocks, which chooses
 * between plain and compressed blocks. MlgCatalog feeds it the reference and one other language at
 * a time. Building the page uses up the input's findings, which are dropped as they are written.
 */
#include "report_html.h"

#include <zlib.h>

#include <algorithm>
#include <bitset>
#include <deque>
#include <future>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "text/utf8.h"
#include "translation_state.h"

namespace mlgtool {

namespace {

// The state classes set just the variable --c, which the bar and the legend paint as their
// background. Their names are a contract: stateOf in the script returns them, and SummaryRow and
// Summary write them, so a rename has to be made in those places together.
const char kStyle[] = R"(
body { font-family: sans-serif; margin: 1.5em; color: #222; }
h1 { font-size: 1.4em; } h2 { font-size: 1.15em; margin-top: 1.6em; }
table { border-collapse: collapse; }
th, td { border: 1px solid #ccc; padding: 0.25em 0.5em; vertical-align: top; text-align: left; }
thead th { background: #f0f0f0; position: sticky; top: 0; }
td.count { text-align: right; font-variant-numeric: tabular-nums; }
.bar { display: flex; width: 16em; height: 1em; background: #eee; border: 1px solid #999; }
.bar span { display: block; height: 100%; }
.translated { --c: #2e7d32; } .stale { --c: #f9a825; } .missing { --c: #c62828; } .filled { --c: #1565c0; }
.reference { --c: #607d8b; } .loss { --c: #6a1b9a; }
.bar span, .legend span { background: var(--c); }
.lossbar { width: 16em; height: 0.35em; background: #eee; margin-top: 2px; }
.lossbar span { display: block; height: 100%; background: #6a1b9a; }
.legend span { display: inline-block; width: 0.8em; height: 0.8em; margin: 0 0.3em 0 1em; vertical-align: middle; }
tr.error td.severity { color: #b71c1c; font-weight: bold; }
form { margin: 0.5em 0; }
form > * { margin-right: 0.8em; }
table.findings td, table.texts td { white-space: pre-wrap; overflow-wrap: break-word; }
table.findings td.severity, table.findings td.code, table.findings td.language { white-space: nowrap; }
table.findings td.message { max-width: 30em; }
table.findings td.source, table.findings td.translation { min-width: 10em; max-width: 24em; }
.where { display: block; color: #666; font-size: 0.85em; }
table.texts { table-layout: fixed; width: 100%; }
table.texts col.number { width: 5.5em; }
table.texts td.missing, table.findings td.missing { background: #fdecea; color: #888; font-style: italic; }
table.texts td.flagged { background: #fff8e1; }
table.texts td.stale { background: #fff3cd; }
table.texts td.filled, table.findings td.filled { background: #e3f2fd; }
table.texts tr.focus th { background: #ffe082; }
.previous, .origin { display: block; color: #666; font-size: 0.85em; }
.mark { display: inline-block; font-size: 0.75em; font-style: normal; background: #ffe082; border-radius: 3px;
        padding: 0 0.3em; margin: 0.15em 0.2em 0 0; white-space: nowrap; }
.marks { display: block; }
)";

// Shows the findings and the texts from the data blocks, a page at a time.
// Texts go into the page as text nodes only, never as markup.
const char kScript[] = R"(
(function () {
  'use strict';
  var PAGE = 100;
  function $(id) { return document.getElementById(id); }
  function el(name, cls, text) {
    var e = document.createElement(name);
    if (cls) e.className = cls;
    if (text !== undefined && text !== null) e.textContent = text;
    return e;
  }
  // A data block: JSON as it is, or deflated and in base64.
  function block(id) {
    var e = $(id);
    if (!e) return Promise.resolve(null);
    if (!e.hasAttribute('data-encoding')) return Promise.resolve(JSON.parse(e.textContent));
    var bin = atob(e.textContent), bytes = new Uint8Array(bin.length);
    for (var i = 0; i < bin.length; i++) bytes[i] = bin.charCodeAt(i);
    var ds = new DecompressionStream('deflate-raw'), w = ds.writable.getWriter();
    w.write(bytes); w.close();
    return new Response(ds.readable).text().then(JSON.parse);
  }
  var meta = JSON.parse($('data-meta').textContent);
  var labels = {};
  meta.labels.forEach(function (l) { labels[l[0]] = l[1]; });
  var numbers = [], index = new Int32Array(65536).fill(-1);
  meta.runs.forEach(function (r) { for (var n = r[0]; n < r[0] + r[1]; n++) { index[n] = numbers.length; numbers.push(n); } });
  var languages = {};
  function language(p) {
    if (meta.positions.indexOf(p) < 0) return Promise.resolve(null);
    if (!languages[p]) languages[p] = block('data-lang-' + p).then(function (d) {
      d.staleAt = new Map((d.stale || []).map(function (s) { return [s[0], s[1]]; }));
      d.filledAt = new Map((d.filled || []).map(function (f) { return [f[0], f[1]]; }));
      return d;
    });
    return languages[p];
  }
  function stateOf(d, i, p) {
    if (d.texts[i] === null) return 'missing';
    if (d.staleAt.has(i)) return 'stale';
    if (d.filledAt.has(i)) return 'filled';
    return p === 0 ? 'reference' : 'translated';
  }
  // A filled text says where it comes from: it is no translation.
  function textCell(cls, d, i) {
    var td = el('td', cls);
    td.dir = 'auto';
    if (!d || i < 0 || d.texts[i] === null) { td.className += ' missing'; td.textContent = 'missing'; return td; }
    td.textContent = d.texts[i];
    if (d.filledAt.has(i)) {
      td.className += ' filled';
      td.appendChild(el('span', 'origin', 'filled from ' + labels[d.filledAt.get(i)]));
    }
    return td;
  }
  function pager(box, page, pages, go) {
    box.textContent = '';
    var prev = el('button', 'previous-page', '\u2039 Previous'), next = el('button', 'next-page', 'Next \u203a');
    prev.type = next.type = 'button';
    prev.disabled = page <= 0; next.disabled = page >= pages - 1;
    prev.onclick = function () { go(page - 1); };
    next.onclick = function () { go(page + 1); };
    box.appendChild(prev);
    box.appendChild(el('span', 'page', ' page ' + (pages ? page + 1 : 0) + ' of ' + pages + ' '));
    box.appendChild(next);
  }
  function pick(select, value) {
    for (var i = 0; i < select.options.length; i++)
      if (select.options[i].value === value) { select.value = value; return true; }
    return false;
  }
  var findings = block('data-findings').then(function (f) { return f || []; });
  var marks = {};
  function marksOf(p) {
    return findings.then(function (all) {
      if (!marks[p]) {
        marks[p] = new Map();
        all.forEach(function (f) {
          if (f[2] !== p || f[3] < 0 || f[3] > 65535 || index[f[3]] < 0) return;
          var i = index[f[3]];
          if (!marks[p].has(i)) marks[p].set(i, []);
          marks[p].get(i).push(f);
        });
      }
      return marks[p];
    });
  }
  var pending = 0;
  function failed(e) {
    document.documentElement.setAttribute('data-error', String(e && e.stack || e));
    done();
  }
  function done() {
    if (--pending === 0 && !document.documentElement.hasAttribute('data-ready-ms'))
      document.documentElement.setAttribute('data-ready-ms', String(Math.round(performance.now())));
  }

  // The findings, filtered by language and code.
  var filters = $('filters'), fLang = $('filter-lang'), fCode = $('filter-code'), fPage = 0, fToken = 0;
  function showFindings() {
    var token = ++fToken;
    pending++;
    findings.then(function (all) {
      var rows = all.filter(function (f) {
        return (fLang.value === '' || String(f[2]) === fLang.value) &&
               (fCode.value === '' || meta.codes[f[1]] === fCode.value);
      });
      $('filter-shown').textContent = rows.length + ' of ' + all.length + ' shown';
      var pages = Math.ceil(rows.length / PAGE);
      fPage = Math.max(0, Math.min(fPage, pages - 1));
      var slice = rows.slice(fPage * PAGE, fPage * PAGE + PAGE), need = [0];
      slice.forEach(function (f) { if (f[2] >= 0 && need.indexOf(f[2]) < 0) need.push(f[2]); });
      return Promise.all(need.map(language)).then(function (loaded) {
        if (token !== fToken) return;
        var texts = {};
        need.forEach(function (p, k) { texts[p] = loaded[k]; });
        var tbody = $('findings-table').tBodies[0], frag = document.createDocumentFragment();
        slice.forEach(function (f) {
          var tr = el('tr', 'finding ' + (f[0] ? 'error' : 'warning'));
          tr.setAttribute('data-position', f[2] >= 0 ? String(f[2]) : '');
          tr.setAttribute('data-code', meta.codes[f[1]]);
          tr.appendChild(el('td', 'severity', f[0] ? 'error' : 'warning'));
          tr.appendChild(el('td', 'code', meta.codes[f[1]]));
          tr.appendChild(el('td', 'language', f[2] >= 0 ? labels[f[2]] : ''));
          var number = el('td', 'number');
          if (f[3] >= 0) {
            var a = el('a', null, String(f[3]));
            if (f[2] >= 0 && texts[f[2]]) a.href = '#lang=' + f[2] + '&text=' + f[3];
            number.appendChild(a);
          }
          tr.appendChild(number);
          var message = el('td', 'message'), where = typeof f[5] === 'string' ? f[5] : f[5] ? meta.file + ':' + f[5] : '';
          if (where) message.appendChild(el('span', 'where', where));
          message.appendChild(document.createTextNode(f[4]));
          tr.appendChild(message);
          var i = f[3] >= 0 && f[3] <= 65535 ? index[f[3]] : -1;
          if (texts[0] && f[3] >= 0) {
            tr.appendChild(textCell('source', texts[0], i));
            tr.appendChild(f[2] > 0 && texts[f[2]] ? textCell('translation', texts[f[2]], i) : el('td', 'translation'));
          } else {
            tr.appendChild(el('td', 'source'));
            tr.appendChild(el('td', 'translation'));
          }
          frag.appendChild(tr);
        });
        tbody.textContent = '';
        tbody.appendChild(frag);
        pager($('findings-pager'), fPage, pages, function (p) { fPage = p; showFindings(); });
      });
    }).then(done, failed);
  }

  // The texts of one pair: the reference and the chosen language.
  var pair = $('pair'), pLang = $('pair-lang'), pState = $('pair-state'), pSearch = $('pair-search');
  var pPage = 0, pFocus = -1, pToken = 0;
  function showTexts() {
    var token = ++pToken, p = Number(pLang.value);
    pending++;
    Promise.all([language(0), language(p), marksOf(p)]).then(function (got) {
      if (token !== pToken) return;
      var ref = got[0], d = got[1], m = got[2], want = pState.value, q = pSearch.value.toLowerCase();
      $('pair-target').textContent = labels[p];
      var rows = [];
      for (var i = 0; i < numbers.length; i++) {
        var s = stateOf(d, i, p);
        // A filled text is a missing translation: "missing" shows it too.
        if (want === 'flagged' ? !m.has(i) : want === 'missing' ? s !== 'missing' && s !== 'filled'
                                           : want !== '' && want !== s) continue;
        if (q && !((ref.texts[i] || '').toLowerCase().includes(q) || (d.texts[i] || '').toLowerCase().includes(q)))
          continue;
        rows.push(i);
      }
      $('pair-shown').textContent = rows.length + ' of ' + numbers.length + ' texts shown';
      var pages = Math.ceil(rows.length / PAGE);
      if (pFocus >= 0) {
        var at = rows.indexOf(index[pFocus]);
        if (at >= 0) pPage = Math.floor(at / PAGE);
      }
      pPage = Math.max(0, Math.min(pPage, pages - 1));
      var tbody = $('texts-table').tBodies[0], frag = document.createDocumentFragment(), focused = null;
      rows.slice(pPage * PAGE, pPage * PAGE + PAGE).forEach(function (i) {
        var tr = el('tr');
        tr.id = 't' + numbers[i];
        tr.appendChild(el('th', null, String(numbers[i])));
        tr.appendChild(textCell('cell source', ref, i));
        var s = stateOf(d, i, p), td = textCell('cell ' + s, d, i), found = m.get(i);
        td.className = 'cell ' + s + (found ? ' flagged' : '');
        td.setAttribute('data-position', String(p));
        if (s === 'stale' && d.staleAt.get(i) !== null)
          td.appendChild(el('span', 'previous', 'made from: ' + d.staleAt.get(i)));
        if (found) {
          var box = el('span', 'marks');
          found.forEach(function (f) {
            var mark = el('span', 'mark', meta.codes[f[1]]);
            mark.title = f[4];
            box.appendChild(mark);
          });
          td.appendChild(box);
        }
        tr.appendChild(td);
        if (numbers[i] === pFocus) { tr.className = 'focus'; focused = tr; }
        frag.appendChild(tr);
      });
      tbody.textContent = '';
      tbody.appendChild(frag);
      pager($('texts-pager'), pPage, pages, function (n) { pPage = n; pFocus = -1; showTexts(); });
      if (focused) focused.scrollIntoView();
    }).then(done, failed);
  }

  // "#lang=P&code=CODE&text=N&show=STATE&search=WORDS": what the address
  // names, the rest as it is.
  function fromAddress() {
    var q = new URLSearchParams(window.location.hash.replace(/^#/, ''));
    if (filters) {
      if (q.has('lang')) pick(fLang, q.get('lang'));
      if (q.has('code')) pick(fCode, q.get('code'));
      fPage = 0;
      showFindings();
    }
    if (pair) {
      if (q.has('lang') && pick(pLang, q.get('lang'))) pPage = 0;
      if (q.has('show')) pick(pState, q.get('show'));
      if (q.has('search')) pSearch.value = q.get('search');
      pFocus = q.has('text') ? Number(q.get('text')) : -1;
      showTexts();
    }
  }
  pending++;
  if (filters) {
    fLang.addEventListener('change', function () { fPage = 0; showFindings(); });
    fCode.addEventListener('change', function () { fPage = 0; showFindings(); });
    filters.hidden = false;
  }
  if (pair) {
    [pLang, pState].forEach(function (s) { s.addEventListener('change', function () { pPage = 0; pFocus = -1; showTexts(); }); });
    pSearch.addEventListener('input', function () { pPage = 0; pFocus = -1; showTexts(); });
    pair.hidden = false;
  }
  [filters, pair].forEach(function (f) { if (f) f.addEventListener('submit', function (e) { e.preventDefault(); }); });
  window.addEventListener('hashchange', fromAddress);
  fromAddress();
  done();
})();
)";

// With default-src 'none' the page can load nothing from elsewhere, so its style and script have
// to be inline. The style attributes that BarPart writes need 'unsafe-inline' in style-src too, or
// the bars would have no width.
const char kPolicy[] = "default-src 'none'; style-src 'unsafe-inline'; script-src 'unsafe-inline'; form-action 'none'";

// One code point (no surrogate) as UTF-8, through the system's codec.
void AppendCodePoint(std::string &out, uint32_t codePoint) {
    // Room for the longest sequence; the encoder's return value says how many of these bytes
    // count.
    unsigned char bytes[kTextUtf8MaxBytes];
    out.append(reinterpret_cast<const char *>(bytes), TextUtf8Encode(codePoint, bytes));
}

}  // namespace

void AppendEscaped(std::string &out, const std::string &utf8, HtmlContext context) {
    const bool json = context == HtmlContext::kJson;
    const auto *bytes = reinterpret_cast<const unsigned char *>(utf8.data());
    const size_t size = utf8.size();
    for (size_t i = 0; i < size;) {
        const unsigned char c = bytes[i];
        if (c >= 0x80) {
            uint32_t codePoint = 0;
            const size_t length = TextUtf8Sequence(bytes + i, size - i, &codePoint);
            // Length 0 means no well-formed sequence starts here. The noncharacters U+FFFE and
            // U+FFFF are well formed but are replaced as well.
            if (length == 0 || codePoint == 0xFFFE || codePoint == 0xFFFF) AppendCodePoint(out, kTextReplacement);
            else out.append(utf8, i, length);
            // A bad byte is stepped over alone, so that a good character right behind it is still
            // read; a replaced noncharacter is skipped with its whole length.
            i += length ? length : 1;
            continue;
        }
        ++i;
        switch (c) {
        case '\t': out += json ? "\\t" : "\t"; break;
        case '\n': out += json ? "\\n" : "\n"; break;
        // The content of a script element is not decoded for character references, so in JSON an
        // &amp; would reach the reader as five characters.
        case '&': out += json ? "&" : "&amp;"; break;
        case '<': out += json ? "\\u003c" : "&lt;"; break;
        case '>': out += json ? ">" : "&gt;"; break;
        // A quote has a meaning in JSON strings and in attribute values, which are written between
        // double quotes; in element text it can stand as it is.
        case '"': out += json ? "\\\"" : context == HtmlContext::kAttribute ? "&quot;" : "\""; break;
        case '\\': out += json ? "\\\\" : "\\"; break;
        default:
            // Other control characters are shown by their pictures, which lie at 0x2400 plus the
            // code: 0x1B becomes U+241B. A carriage return that does not stand before a line feed
            // ends up here and shows as U+240D. JSON does not allow raw control characters in
            // strings.
            if (c < 0x20) AppendCodePoint(out, 0x2400u + c);
            else if (c == 0x7F) AppendCodePoint(out, 0x2421);
            else out += static_cast<char>(c);
        }
    }
}

namespace {

// A text as UTF-8 for the page: CR before LF dropped (the page shows line
// breaks), unpaired surrogates as U+FFFD; AppendEscaped does the rest.
void TextUtf8(const std::u16string &t, std::string &out) {
    // The buffer is the caller's and is used again for text after text, so the old content goes
    // but its memory stays.
    out.clear();
    size_t start = 0;
    // Writing i + 1 < size keeps an empty text from wrapping around. Each CR LF ends a run before
    // the CR and starts the next one at the LF: "a\r\nb" is converted as "a" and then "\nb".
    for (size_t i = 0; i + 1 < t.size(); ++i)
        if (t[i] == u'\r' && t[i + 1] == u'\n') {
            TextUtf16ToUtf8(t.data() + start, i - start, TextInvalid::kReplace, out);
            start = i + 1;
        }
    // The last run, which is the whole text when there was no CR LF in it.
    TextUtf16ToUtf8(t.data() + start, t.size() - start, TextInvalid::kReplace, out);
}

// TextUtf8 of a column's text, from the UTF-8 the column keeps where it can.
void EntryUtf8(const ColumnStore &column, const ColumnStore::Entry &e, std::string &out) {
    std::string_view utf8;
    // Without UTF-8 at hand the text is converted from UTF-16, and the carriage returns are
    // dropped there.
    if (!column.Utf8(e, utf8)) return TextUtf8(column.Text(e), out);
    out.clear();
    size_t start = 0;
    // The search goes on from the line feed that was kept, so that a pair is not found twice. Both
    // ways have to give the same bytes, whichever form the column holds.
    for (size_t cr = utf8.find("\r\n"); cr != std::string_view::npos; cr = utf8.find("\r\n", start)) {
        out.append(utf8.substr(start, cr - start));
        start = cr + 1;
    }
    out.append(utf8.substr(start));
}

// "width:12.34%" of part in whole, by integers (the same on every platform).
std::string Percent(size_t part, size_t whole) {
    // Dividing twice the value and then halving it with 1 added rounds to the nearest hundredth.
    // For 2 of 3: 40000 / 3 = 13333, plus 1 and halved is 6667, so the result is width:66.67%. A
    // whole of zero gives a bar of no width.
    const unsigned long long basis =
        whole ? (static_cast<unsigned long long>(part) * 20000 / whole + 1) / 2 : 0;  // hundredths, rounded
    std::string s = std::to_string(basis / 100) + ".";
    const unsigned long long cents = basis % 100;
    // The leading zero matters: 305 hundredths are 3.05, not 3.5.
    return "width:" + s + (cents < 10 ? "0" : "") + std::to_string(cents) + "%";
}

std::string Share(size_t part, size_t whole) {
    // The same rounding in tenths: 2 of 3 gives 4000 / 3 = 1333, then 667, shown as 66.7%. In
    // contrast to Percent, a whole of zero counts as 100.0%, as there is nothing left to
    // translate.
    const unsigned long long tenths = whole ? (static_cast<unsigned long long>(part) * 2000 / whole + 1) / 2 : 1000;
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + "%";
}

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Pads with = when n is not a multiple of 3. Padding may stand just at the end of a block, so a
// caller that appends in pieces must pass multiples of 3 for all pieces but the last;
// Deflater::Step sees to that.
void AppendBase64(std::string &out, const unsigned char *b, size_t n) {
    for (size_t i = 0; i < n; i += 3) {
        // Bytes past the end count as zero bits, and the padding below tells the reader to drop
        // them: the single byte 0x4D gives TQ==.
        const uint32_t v = uint32_t{b[i]} << 16 | (i + 1 < n ? uint32_t{b[i + 1]} << 8 : 0) | (i + 2 < n ? b[i + 2] : 0);
        out += kBase64[v >> 18 & 63];
        out += kBase64[v >> 12 & 63];
        out += i + 1 < n ? kBase64[v >> 6 & 63] : '=';
        out += i + 2 < n ? kBase64[v & 63] : '=';
    }
}

// Raw deflate (what the browser's DecompressionStream("deflate-raw")
// takes) of what it is fed, appended to `out` in base64 as it comes.
class Deflater {
  public:
    // Keeps a reference to the output string, which must stay at its address for as long as the
    // compressor is in use.
    explicit Deflater(std::string &out) : out_(out), chunk_(size_t{1} << 18) {
        // The negative window size asks zlib for raw deflate without header and checksum, as the
        // page's script expects it. That z_ starts out zeroed matters here, since null allocators
        // make zlib use its own.
        if (deflateInit2(&z_, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::bad_alloc();
    }
    ~Deflater() { deflateEnd(&z_); }
    // zlib's state points back at the z_stream it was set up with, so the object must neither be
    // copied nor moved. Owners hold it through a unique_ptr instead.
    Deflater(const Deflater &) = delete;
    Deflater &operator=(const Deflater &) = delete;

    void Feed(std::string_view data) {
        while (!data.empty()) {
            // zlib counts its input in an unsigned int, so longer data goes in by pieces of at
            // most 1 GiB.
            const size_t n = std::min<size_t>(data.size(), size_t{1} << 30);
            // next_in is a pointer to non-const in zlib's interface, though deflate just reads
            // from it. The input is used up before Feed returns, so the view need not live longer
            // than the call.
            z_.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
            z_.avail_in = static_cast<uInt>(n);
            data.remove_prefix(n);
            while (z_.avail_in > 0) Step(Z_NO_FLUSH);
        }
    }

    // Called once, after the last Feed. It goes round until zlib reports the end of the stream,
    // since what zlib still holds back may be more than one chunk. The last bytes and the padding
    // come out here.
    void Finish() {
        while (Step(Z_FINISH) != Z_STREAM_END) {
        }
    }

  private:
    int Step(int flush) {
        // New output goes behind the bytes carried over from the step before, so that they become
        // part of the same base64 groups.
        z_.next_out = chunk_.data() + carry_;
        z_.avail_out = static_cast<uInt>(chunk_.size() - carry_);
        const int status = deflate(&z_, flush);
        if (status == Z_STREAM_ERROR) throw std::bad_alloc();  // only memory can fail here
        const size_t have = chunk_.size() - z_.avail_out;
        // Three bytes make four base64 characters, so before the end just whole groups are
        // written. A full chunk of 262144 bytes gives 262143 now and leaves 1 for the next step.
        const size_t whole = status == Z_STREAM_END ? have : have - have % 3;
        AppendBase64(out_, chunk_.data(), whole);
        // The one or two bytes left over move to the front of the chunk, where the next step
        // continues after them.
        std::copy(chunk_.begin() + static_cast<std::ptrdiff_t>(whole),
                  chunk_.begin() + static_cast<std::ptrdiff_t>(have), chunk_.begin());
        carry_ = have - whole;  // bytes of chunk_ not yet in base64 (fewer than 3)
        return status;
    }

    std::string &out_;
    z_stream z_{};
    std::vector<unsigned char> chunk_;
    size_t carry_ = 0;
};

// The page's bytes, handed on in pieces of some size.
class PageOut {
  public:
    // The sink is kept by reference and has to outlive this object.
    explicit PageOut(const ReportSink &sink) : sink_(sink) {}
    void Write(std::string_view bytes) {
        // What is buffered goes out before a piece that does not fit beside it, which keeps the
        // bytes in order.
        if (buffer_.size() + bytes.size() > kPiece) Flush();
        // A large piece goes straight to the sink without being copied. The buffer is empty at
        // this point: anything in it plus a piece this long exceeds kPiece and has just been
        // flushed.
        if (bytes.size() >= kPiece) sink_(bytes);
        else buffer_.append(bytes);
    }
    // Has to be called after the last Write, as no destructor does it; otherwise the end of the
    // page stays in the buffer. An empty buffer makes no call of the sink.
    void Flush() {
        if (!buffer_.empty()) sink_(buffer_);
        buffer_.clear();
    }

  private:
    // One MiB: small writes are gathered up to this size, so that the sink is not called for each
    // tag.
    static constexpr size_t kPiece = size_t{1} << 20;
    const ReportSink &sink_;
    std::string buffer_;
};

// The data blocks: each as it is until they come to more than the limit
// (kAuto), then each compressed; a block waits until that is known, never
// longer. Blocks are compressed a few at once (each on its own, so the bytes
// are the same however many), and go into the page in the order they came,
// each as soon as it and those before it are done: the page is never held
// whole. A block made in pieces (Begin, Append, End), whose size is known
// before, is compressed as its pieces come when it is to be compressed, so
// that it is never held whole either.
class DataBlocks {
  public:
    DataBlocks(PageOut &page, ReportCompression mode) : page_(page), mode_(mode) {}

    // Takes a finished block. In automatic mode it is held back until the total passes the limit
    // or Finish is called. It joins the queue before the total is tested, so the block that passes
    // the limit is compressed along with those before it, and in its turn.
    void Add(const std::string &id, std::string &&json) {
        if (mode_ == ReportCompression::kAlways || compress_) return Compress(id, std::move(json));
        if (mode_ == ReportCompression::kNever) return WritePlain(id, {std::move(json)});
        held_ += json.size();
        pending_.push_back({id, {}});
        pending_.back().second.push_back(std::move(json));
        if (held_ > kReportPlainLimit) CompressPending();
    }

    // A block whose JSON comes in pieces, `size` bytes of them in all.
    void Begin(const std::string &id, size_t size) {
        // Begin, its Appends and End belong together, and no other block may come between them.
        // The id is kept for End, which needs it when the compressed block has to wait in the
        // queue.
        streamId_ = id;
        // The size told beforehand decides before the first piece comes. Blocks held so far are
        // queued for compression first, so they stay ahead of this one.
        if (mode_ == ReportCompression::kAuto && !compress_ && held_ + size > kReportPlainLimit) CompressPending();
        if (mode_ == ReportCompression::kAlways || compress_) StartDeflating();
        else if (mode_ == ReportCompression::kNever) page_.Write(PlainHead(id));
        else pending_.push_back({id, {}});
    }

    void Append(std::string_view piece) {
        // Begin has chosen the way, and a compressor that is there means a compressed block. The
        // order of these tests matters, because the last case relies on Begin having pushed an
        // entry onto pending_.
        if (deflater_) return Deflate(piece);
        if (mode_ == ReportCompression::kNever) return page_.Write(piece);
        held_ += piece.size();  // within the limit: Begin knew its size
        // Copied, because the view is on a buffer that the caller fills again.
        pending_.back().second.emplace_back(piece);
    }

    void End() {
        // Finish brings out what zlib held back; the pieces before it are in the page already, so
        // the rest and the closing tag complete the block.
        if (deflater_ && direct_) {
            deflater_->Finish();
            // Besides freeing zlib's memory this marks that no block is open: Append and End go by
            // this pointer.
            deflater_.reset();
            page_.Write(deflated_);
            // Swapping with an empty string gives the memory back, which clear() would keep.
            std::string().swap(deflated_);
            page_.Write("</script>\n");
        } else if (deflater_) {
            deflater_->Finish();
            deflater_.reset();
            // Blocks before this one are still in work, so the finished text waits behind them. As
            // a future that already has its value it fits into the same queue, and WriteFirstJob
            // need not tell the two kinds apart.
            std::promise<std::string> made;
            made.set_value(std::move(deflated_));
            // A string that was moved from may hold anything, so it is emptied before the next
            // use.
            deflated_.clear();
            jobs_.emplace_back(streamId_, made.get_future());
            while (jobs_.size() > Workers()) WriteFirstJob();
        } else if (mode_ == ReportCompression::kNever) {
            page_.Write("</script>\n");
        }
    }

    // Must be called after the last block, or those still waiting would be missing from the page.
    // At this point either pending_ or jobs_ may hold blocks but not both, since going over to
    // compression empties pending_; so the order of the two loops does not change the order of the
    // blocks.
    void Finish() {
        for (auto &b : pending_) WritePlain(b.first, std::move(b.second));
        pending_.clear();
        while (!jobs_.empty()) WriteFirstJob();
    }

  private:
    // With this type the browser keeps the content as data and does not run it. The script finds
    // the block by its id.
    static std::string PlainHead(const std::string &id) {
        return "<script type=\"application/json\" id=\"" + id + "\">";
    }

    void WritePlain(const std::string &id, std::vector<std::string> &&pieces) {
        page_.Write(PlainHead(id));
        for (std::string &p : pieces) {
            page_.Write(p);
            // Frees each piece as soon as it is handed on, instead of keeping the whole block
            // until the end.
            std::string().swap(p);
        }
        page_.Write("</script>\n");
    }

    // The change from plain to compressed, made at most once. The blocks go to Compress in the
    // order they came.
    void CompressPending() {
        // Stays set for the rest of the page, so that later blocks skip pending_ altogether.
        compress_ = true;
        for (auto &b : pending_) {
            std::string json;
            for (const std::string &p : b.second) json += p;
            // The pieces are joined by now; dropping them before the compression starts avoids
            // holding the text twice while it runs.
            b.second.clear();
            Compress(b.first, std::move(json));
        }
        pending_.clear();
    }

    // With no block before it still to come, the block goes into the page
    // as it is compressed; else it waits for them.
    void StartDeflating() {
        compress_ = true;
        deflated_.clear();
        // The compressor writes into the member deflated_, which must therefore not be replaced
        // while a block is open; it is emptied in place.
        deflater_.reset(new Deflater(deflated_));
        // Settled once per block and kept until End. The head is written right away in that case,
        // so nothing else may be written to the page until the block is closed.
        direct_ = jobs_.empty() && pending_.empty();
        if (direct_) page_.Write(CompressedHead(streamId_));
    }

    void Deflate(std::string_view piece) {
        deflater_->Feed(piece);
        // With earlier blocks still to come the output gathers in deflated_ until End.
        if (!direct_) return;
        page_.Write(deflated_);
        deflated_.clear();
    }

    // The attribute data-encoding is what the script goes by: where it is present, the content is
    // taken through base64 and inflate before it is parsed.
    static std::string CompressedHead(const std::string &id) {
        return "<script type=\"application/octet-stream\" data-encoding=\"deflate-raw\" id=\"" + id + "\">";
    }

    // The compressor and the room for its output are made here, not by the
    // thread that runs it: memory a thread takes stays with that thread's
    // heap, where the rest of the page cannot use it again.
    void Compress(const std::string &id, std::string &&json) {
        // On the heap because the compressor keeps a reference to this string. Moving the pointer
        // into the task leaves the string at its address, whereas a string captured by value would
        // move away from under the compressor.
        auto base64 = std::make_unique<std::string>();
        base64->reserve(json.size() / 2);  // about twice what it comes to: room only, never touched
        auto deflater = std::make_unique<Deflater>(*base64);
        // The async policy demands a thread of its own; the default one would be free to put the
        // work off until get() is called.
        jobs_.emplace_back(id, std::async(std::launch::async, [json = std::move(json), base64 = std::move(base64),
                                                               deflater = std::move(deflater)]() mutable {
                               // The task owns its input, its compressor and its output, so tasks
                               // share nothing and need no lock.
                               deflater->Feed(json);
                               deflater->Finish();
                               // Ends zlib and with it the reference to the string, before the
                               // string is moved out.
                               deflater.reset();
                               return std::move(*base64);
                           }));
        while (jobs_.size() > Workers()) WriteFirstJob();
    }

    // Needs a job in the queue. Taking the oldest first keeps the page in order; get() waits for
    // it if need be, and throws here what the task threw in its thread.
    void WriteFirstJob() {
        page_.Write(CompressedHead(jobs_.front().first));
        page_.Write(jobs_.front().second.get());
        page_.Write("</script>\n");
        jobs_.pop_front();
    }

    // From 1 to 4 tasks. The standard lets hardware_concurrency return 0 when it does not know,
    // which the max turns into 1. This is also the number of compressed blocks that may wait, so
    // it bounds the memory they take.
    static size_t Workers() { return std::max(1u, std::min(4u, std::thread::hardware_concurrency())); }

    PageOut &page_;
    const ReportCompression mode_;
    // Once true it is not taken back: blocks after the limit are compressed too.
    bool compress_ = false;
    // Bytes of JSON held in pending_, counted to compare them with the limit. It is no longer
    // needed once compress_ is set.
    size_t held_ = 0;
    std::vector<std::pair<std::string, std::vector<std::string>>> pending_;  // plain, in pieces
    // Id and result, oldest first. A future made by std::async waits for its task when it is
    // destroyed, so the threads are joined even if an exception ends the page early.
    std::deque<std::pair<std::string, std::future<std::string>>> jobs_;
    std::string streamId_;
    std::string deflated_;  // of the block in pieces being compressed
    // Set from Begin to End of a compressed block in pieces, null otherwise.
    std::unique_ptr<Deflater> deflater_;
    bool direct_ = false;  // the block being compressed goes into the page as it comes
};

// What the summary shows of one language, taken from the catalog in Collect, so that the texts
// need not stay in memory for it.
struct Language {
    size_t position = 0;
    std::string name;
    int32_t codePage = 0;
    bool hasCodePage = false;
    LanguageStats stats;  // filled texts count as missing
    size_t filled = 0;    // of the missing texts, those filled from another language (the reference: all it has)
    size_t losing = 0;    // texts with a codepage-loss finding
};

class Page {
  public:
    explicit Page(const ReportInput &in) : in_(in) {}

    void Build(PageOut &page) {
        // Has to come first: the sections below read the languages, codes and positions it
        // gathers, and the choice whether to show the filled column at all.
        Collect();
        const std::string title = "Catalog report: " + in_.file;
        out_ += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
        out_ += "<meta http-equiv=\"Content-Security-Policy\" content=\"";
        out_ += kPolicy;
        out_ += "\">\n";
        Open("title");
        Text(title);
        // Style, policy and script are constants of this program and go in without escaping;
        // escaping would break them.
        out_ += "</title>\n<style>";
        out_ += kStyle;
        out_ += "</style>\n</head>\n<body>\n";
        Open("h1");
        Text(title);
        out_ += "</h1>\n";
        Overview();
        out_ += "<noscript><p>The findings and the texts are shown by the page's script; the summary needs "
                "none.</p></noscript>\n";
        Summary();
        Findings();
        TextsView();
        // From here on the page is written directly, as Data has handed over and emptied out_.
        // Markup appended to out_ after this call would not reach the page.
        Data(page);
        // The script stands behind the elements and data blocks because it looks them up by id as
        // soon as it runs.
        page.Write("<script>");
        page.Write(kScript);
        page.Write("</script>\n</body>\n</html>\n");
        page.Flush();
    }

  private:
    // The page's own markup is written as it is; everything else goes
    // through these, and they through AppendEscaped.
    void Text(const std::string &s) { AppendEscaped(out_, s, HtmlContext::kText); }
    // Leaves the element open; a null cls writes no class attribute. The name goes in as it is, so
    // it has to be a literal of this code.
    void Open(const char *name, const char *cls = nullptr) {
        out_ += '<';
        out_ += name;
        if (cls) Attr("class", cls);
        out_ += '>';
    }
    void Attr(const char *name, const std::string &value) {
        out_ += ' ';
        out_ += name;
        out_ += "=\"";
        AppendEscaped(out_, value, HtmlContext::kAttribute);
        out_ += '"';
    }
    void Element(const char *name, const char *cls, const std::string &text) {
        Open(name, cls);
        Text(text);
        out_ += "</";
        out_ += name;
        out_ += '>';
    }
    // Adds the quotes around the escaped text. It takes its target because the data blocks are
    // built in strings of their own, not in out_.
    static void Json(std::string &to, const std::string &s) {
        to += '"';
        AppendEscaped(to, s, HtmlContext::kJson);
        to += '"';
    }

    // A finding may name a position the catalog does not have, or the catalog may be unreadable;
    // the INI file's name stands in then. A negative position means no language and gives an empty
    // name.
    std::string LanguageName(long p) const {
        if (p < 0) return "";
        for (const Language &l : languages_)
            if (l.position == static_cast<size_t>(p)) return l.name;
        if (in_.ini && static_cast<size_t>(p) < in_.ini->languages.size()) return in_.ini->languages[p].name;
        return "";
    }

    std::string LanguageLabel(long p) const {
        if (p < 0) return "";
        const std::string name = LanguageName(p);
        // Keeps the number from being shown twice: position 3 named "German" gives "3 German",
        // while an empty name or the name "3" gives just "3".
        return std::to_string(p) + (name.empty() || name == std::to_string(p) ? "" : " " + name);
    }

    void Collect() {
        std::vector<std::pair<int, long>> losing;  // position, number
        auto isLoss = [](const Diagnostic &d) { return d.code == "codepage-loss"; };
        // Counted beforehand so that the list is allocated once; there can be very many findings.
        if (in_.check)
            losing.reserve(static_cast<size_t>(std::count_if(in_.check->items.begin(), in_.check->items.end(), isLoss)));
        if (in_.check)
            for (const Diagnostic &d : in_.check->items) {
                if (isLoss(d)) losing.emplace_back(d.position, d.number);
                // Findings that concern no language have a negative position and get no entry in
                // the language filter.
                if (d.position >= 0) findingPositions_.insert(d.position);
                // The size before the insertion becomes the index, so new codes get 0, 1, 2 and so
                // on. For a code that is already there emplace changes nothing, and the first
                // index stays.
                codes_.emplace(d.code, codes_.size());
            }
        // Sorted by position and then number, which the search below needs. Dropping duplicates
        // makes a text with several such findings count once.
        std::sort(losing.begin(), losing.end());
        losing.erase(std::unique(losing.begin(), losing.end()), losing.end());
        // Codes and positions are gathered by now, so the findings can be shown even when the
        // catalog could not be read.
        if (!in_.catalog) return;
        for (size_t p = 0; p < in_.catalog->Languages(); ++p) {
            // Without the texts, which are not needed for counting. MlgCatalog reuses its place
            // for the next language, so what the view points at has to be used up within this turn
            // of the loop.
            const ReportCatalog::View v = in_.catalog->Language(p, false);
            const TableLanguage &texts = v.table->languages[v.index];
            Language l;
            l.position = p;
            // The INI file's name goes before the one the catalog has.
            l.name = in_.ini && p < in_.ini->languages.size() ? in_.ini->languages[p].name : texts.name;
            if (in_.ini && p < in_.ini->languages.size()) {
                l.codePage = in_.ini->languages[p].codePage;
                l.hasCodePage = true;
            }
            // Its own texts: those it has that are not filled from another.
            std::bitset<65536> own;
            for (const ColumnStore::Entry &e : texts.texts.Store().Sorted()) own.set(e.number);
            if (v.filled)
                for (const auto &f : *v.filled) {
                    // A text filled in by a build may be stored in the catalog like a real one, so
                    // it is taken out of the own texts again. Its number still belongs in the
                    // page's list.
                    own.reset(f.first);
                    numbers_.set(f.first);
                }
            numbers_ |= own;
            // Position 0 is the first turn of the loop, so the others find this set complete.
            if (p == 0) referenceOwn_ = own;
            // A filled text counts as missing, never as translated: the
            // counts go by the own texts (stale ones as the source records),
            // a plural text's by the forms of the language's categories, as
            // stats counts them.
            l.stats = StatsOf(*v.table, v.index, in_.ini, &own, &referenceOwn_);
            if (v.filled) {
                anyFilled_ = true;
                // Adding the condition counts 1 or 0. Outside the reference just numbers that the
                // reference has itself count, since SummaryRow subtracts this figure from the
                // missing texts, which are counted against the same set.
                for (const auto &f : *v.filled) l.filled += p == 0 || referenceOwn_.test(f.first);
            }
            // The comparison looks at the position alone, so the 0L is a filler, and the range
            // covers the findings of this language whatever their numbers.
            const auto at = std::equal_range(losing.begin(), losing.end(), std::make_pair(static_cast<int>(p), 0L),
                                             [](const std::pair<int, long> &a, const std::pair<int, long> &b) {
                                                 return a.first < b.first;
                                             });
            l.losing = static_cast<size_t>(at.second - at.first);
            if (p == 0) referenceTexts_ = l.stats.texts;
            languages_.push_back(std::move(l));
        }
    }

    void Overview() {
        std::string text;
        if (in_.catalog) {
            text = std::to_string(referenceTexts_) + " texts in the reference, " + std::to_string(languages_.size()) +
                   " language positions";
        } else {
            // No catalog means no counts; the reason it could not be read is shown in their place.
            text = "The texts could not be read: " + in_.unreadable;
        }
        if (in_.ini) text += "; languages and code pages from " + in_.ini->file;
        if (in_.check)
            text += "; check: " + std::to_string(in_.check->errors) + " errors, " +
                    std::to_string(in_.check->warnings) + " warnings";
        Element("p", "overview", text + ".");
        out_ += '\n';
    }

    void BarPart(const char *cls, size_t part, size_t whole) {
        Open("span", cls);
        // Takes back the > that Open has just written, so that the style attribute still goes into
        // the same tag.
        out_.pop_back();
        Attr("style", Percent(part, whole));
        out_ += "></span>";
    }

    void Summary() {
        out_ += "<section id=\"summary\">\n<h2>Languages</h2>\n";
        // Happens when the catalog could not be read or has no languages.
        if (languages_.empty()) {
            out_ += "<p>No language to show.</p>\n</section>\n";
            return;
        }
        out_ += "<p class=\"legend\">";
        // In the order of the bar: a filled text is a missing one that
        // another language's text stands in for.
        std::vector<std::pair<const char *, const char *>> legend = {{"translated", "translated"},
                                                                     {"stale", "stale"}};
        // Shown just when some language has filled texts; otherwise the entry would explain a
        // colour that does not occur.
        if (anyFilled_) legend.emplace_back("filled", "missing, filled from another language");
        legend.emplace_back("missing", "missing");
        legend.emplace_back("loss", "losing characters in its code page");
        for (const auto &k : legend) {
            Open("span", k.first);
            out_ += "</span>";
            Text(k.second);
        }
        out_ += "</p>\n<table class=\"summary\">\n<thead><tr>";
        // The order has to match the cells that SummaryRow writes, the optional Filled column
        // included.
        std::vector<const char *> heads = {"Position", "Language", "Code page", "Progress", "Texts", "Translated",
                                           "Stale", "Missing"};
        if (anyFilled_) heads.push_back("Filled");
        heads.insert(heads.end(), {"Losing characters", "Translated share"});
        for (const char *h : heads) Element("th", nullptr, h);
        out_ += "</tr></thead>\n<tbody>\n";
        for (const Language &l : languages_) SummaryRow(l);
        out_ += "</tbody>\n</table>\n</section>\n";
    }

    void SummaryRow(const Language &l) {
        const LanguageStats &s = l.stats;
        const bool reference = l.position == 0;
        // Of the reference's texts, those neither missing nor stale: with 200 in the reference, 30
        // missing and 10 stale it is 160. The reference itself has nothing to be compared with, so
        // its own count is taken.
        const size_t translated = reference ? s.texts : s.reference - s.missing - s.stale;
        const std::string position = std::to_string(l.position);
        out_ += "<tr class=\"language\"";
        Attr("id", "lang-" + position);
        Attr("data-position", position);
        out_ += '>';
        Element("td", "count", position);
        Element("td", "name", l.name);
        Element("td", "count", l.hasCodePage ? std::to_string(l.codePage) : std::string());
        out_ += "<td class=\"progress\"><div class=\"bar\" role=\"img\"";
        if (reference) {
            Attr("aria-label", "reference: " + std::to_string(s.texts) + " texts");
            out_ += '>';
            // One of one is the full width, also for a reference without texts.
            BarPart("reference", 1, 1);
        } else {
            Attr("aria-label", std::to_string(translated) + " translated, " + std::to_string(s.stale) + " stale, " +
                                   std::to_string(s.missing) + " missing" +
                                   (anyFilled_ ? " (" + std::to_string(l.filled) + " filled)" : std::string()) +
                                   " of " + std::to_string(s.reference));
            out_ += '>';
            BarPart("translated", translated, s.reference);
            BarPart("stale", s.stale, s.reference);
            if (anyFilled_) BarPart("filled", l.filled, s.reference);
            // The filled texts are among the missing ones and have their own part, so they come
            // off here. With 30 missing and 12 of them filled the parts are 12 and 18, and the bar
            // adds up to the whole.
            BarPart("missing", s.missing - l.filled, s.reference);
        }
        out_ += "</div><div class=\"lossbar\"";
        Attr("title", std::to_string(l.losing) + " texts lose characters in code page " +
                          (l.hasCodePage ? std::to_string(l.codePage) : std::string("(no INI)")));
        out_ += '>';
        // The reference is measured against its own texts, the others against the reference's, as
        // in the bar above.
        BarPart(nullptr, l.losing, reference ? s.texts : s.reference);
        out_ += "</div></td>";
        Element("td", "count texts", std::to_string(s.texts));
        Element("td", "count translated", reference ? std::string("reference") : std::to_string(translated));
        Element("td", "count stale", reference ? std::string() : std::to_string(s.stale));
        Element("td", "count missing", reference ? std::string() : std::to_string(s.missing));
        if (anyFilled_)
            Element("td", "count filled", reference && !l.filled ? std::string() : std::to_string(l.filled));
        // Without a code page nothing can be said about losses, so the cell stays empty instead of
        // showing 0.
        Element("td", "count losing", l.hasCodePage ? std::to_string(l.losing) : std::string());
        Element("td", "count share", reference ? std::string() : Share(translated, s.reference));
        out_ += "</tr>\n";
    }

    void Option(const std::string &value, const std::string &label) {
        out_ += "<option";
        Attr("value", value);
        out_ += '>';
        Text(label);
        out_ += "</option>";
    }

    void Findings() {
        out_ += "<section id=\"findings\">\n<h2>Findings</h2>\n";
        if (!in_.check || in_.check->items.empty()) {
            out_ += "<p>mlgtool check finds nothing.</p>\n</section>\n";
            return;
        }
        // Sorted by name for the table and the filter, unlike codes_, whose order of appearance
        // gives the indexes used in the data.
        std::map<std::string, size_t> byCode;
        for (const Diagnostic &d : in_.check->items) ++byCode[d.code];
        out_ += "<table class=\"by-code\" id=\"findings-by-code\">\n<thead><tr><th>Finding</th><th>Count</th>"
                "</tr></thead>\n<tbody>\n";
        for (const auto &c : byCode) {
            out_ += "<tr";
            Attr("data-code", c.first);
            out_ += '>';
            Element("td", "code", c.first);
            Element("td", "count", std::to_string(c.second));
            out_ += "</tr>\n";
        }
        out_ += "</tbody>\n</table>\n";
        // The filters: hidden until the script runs, which shows them.
        out_ += "<form id=\"filters\" hidden><label>Language <select id=\"filter-lang\">";
        // The empty value means no filter; the script tests for it.
        Option("", "all");
        for (int p : findingPositions_) Option(std::to_string(p), LanguageLabel(p));
        out_ += "</select></label><label>Finding <select id=\"filter-code\">";
        Option("", "all");
        for (const auto &c : byCode) Option(c.first, c.first);
        out_ += "</select></label><output id=\"filter-shown\"></output><span class=\"pager\" id=\"findings-pager\">"
                "</span></form>\n";
        // The body stays empty and the script puts a page of rows into it. The headings have to
        // keep the order in which showFindings appends its cells.
        out_ += "<table class=\"findings\" id=\"findings-table\">\n<thead><tr>";
        for (const char *h : {"Severity", "Finding", "Language", "Text", "Message", "Source", "Translation"})
            Element("th", nullptr, h);
        out_ += "</tr></thead>\n<tbody></tbody>\n</table>\n</section>\n";
    }

    void TextsView() {
        if (!in_.catalog || languages_.empty()) return;
        out_ += "<section id=\"texts\">\n<h2>Texts</h2>\n";
        out_ += "<form id=\"pair\" hidden><label>Language <select id=\"pair-lang\">";
        // The reference is shown beside the chosen language and is not offered as a choice itself,
        // unless it is the only language there is.
        for (const Language &l : languages_)
            if (l.position > 0 || languages_.size() == 1)
                Option(std::to_string(l.position), LanguageLabel(static_cast<long>(l.position)));
        out_ += "</select></label><label>Show <select id=\"pair-state\">";
        Option("", "all");
        // The values are the states that stateOf in the script returns; "flagged" is a test of its
        // own there.
        std::vector<std::pair<const char *, const char *>> states = {
            {"translated", "translated"}, {"stale", "stale"},
            {"missing", anyFilled_ ? "missing (filled ones too)" : "missing"}};
        if (anyFilled_) states.emplace_back("filled", "filled from another language");
        states.emplace_back("flagged", "with findings");
        for (const auto &s : states) Option(s.first, s.second);
        out_ += "</select></label><label>Search <input id=\"pair-search\" type=\"search\"></label>"
                "<output id=\"pair-shown\"></output><span class=\"pager\" id=\"texts-pager\"></span></form>\n";
        out_ += "<table class=\"texts\" id=\"texts-table\">\n<colgroup><col class=\"number\"><col><col></colgroup>\n"
                "<thead><tr><th>Number</th>";
        Element("th", nullptr, LanguageLabel(0));
        // The script writes the chosen language's label into this heading.
        out_ += "<th id=\"pair-target\"></th></tr></thead>\n<tbody></tbody>\n</table>\n</section>\n";
    }

    // The numbers of every language, in order.
    std::vector<uint16_t> Numbers() const {
        // Ascending, as the bits are tested in order. A text's place in this list is its index in
        // the data blocks, so the same list must be used for all of them.
        std::vector<uint16_t> numbers;
        for (size_t n = 0; n < numbers_.size(); ++n)
            if (numbers_.test(n)) numbers.push_back(static_cast<uint16_t>(n));
        return numbers;
    }

    void Data(PageOut &page) {
        const std::vector<uint16_t> numbers = Numbers();
        std::string meta = "{\"file\":";
        Json(meta, in_.file);
        meta += ",\"positions\":[";
        // The comma goes by the position, which works because position 0 comes first.
        for (const Language &l : languages_) meta += (l.position ? "," : "") + std::to_string(l.position);
        meta += "],\"labels\":[";
        // Positions named by findings are labelled as well, even if the catalog lacks them; the
        // script looks up a label for them in the table of findings.
        std::set<long> labelled(findingPositions_.begin(), findingPositions_.end());
        for (const Language &l : languages_) labelled.insert(static_cast<long>(l.position));
        bool first = true;
        for (long p : labelled) {
            meta += first ? "[" : ",[";
            first = false;
            meta += std::to_string(p) + ",";
            Json(meta, LanguageLabel(p));
            meta += "]";
        }
        meta += "],\"codes\":[";
        // Turns the map around: the code with index i goes to place i, which is how the findings
        // refer to it.
        std::vector<std::string> codes(codes_.size());
        for (const auto &c : codes_) codes[c.second] = c.first;
        for (size_t i = 0; i < codes.size(); ++i) {
            if (i) meta += ",";
            Json(meta, codes[i]);
        }
        meta += "],\"runs\":[";  // [[first, count], ...]
        // Joins consecutive numbers to keep the block short: 1, 2, 3, 7 becomes [1,3],[7,1]. The
        // script unrolls the runs in the same order and so arrives at the same indexes.
        for (size_t i = 0; i < numbers.size();) {
            size_t j = i + 1;
            while (j < numbers.size() && numbers[j] == numbers[j - 1] + 1) ++j;
            meta += (i ? ",[" : "[") + std::to_string(numbers[i]) + "," + std::to_string(j - i) + "]";
            i = j;
        }
        meta += "]}";
        // The page's script reads this block first, always as it is.
        out_ += "<script type=\"application/json\" id=\"data-meta\">" + meta + "</script>\n";
        // The markup goes out and its memory is given back before the large blocks are made.
        page.Write(out_);
        std::string().swap(out_);

        DataBlocks blocks(page, in_.compression);
        if (in_.check && !in_.check->items.empty()) {
            FindingsJson(blocks);
            // Frees the findings before the texts are read. The caller's list is empty from here
            // on, so whatever needs the findings has to run before this.
            in_.check->items.clear();
        }
        // Reads each language a second time, now with its texts, and turns it into JSON before the
        // next one is read. Without a catalog the list is empty and in_.catalog is not touched.
        for (const Language &l : languages_)
            blocks.Add("data-lang-" + std::to_string(l.position),
                       LanguageJson(in_.catalog->Language(l.position, true), numbers));
        blocks.Finish();
    }

    // [[error, code, position, number, message, where], ...], in pieces: a
    // catalog may have a finding for every text of every language. Its size
    // is told first, so that a block to be compressed is compressed from
    // its first piece on.
    void FindingsJson(DataBlocks &blocks) const {
        constexpr size_t kPiece = size_t{1} << 18;
        auto &items = in_.check->items;  // mlgtool::Findings
        std::string json;
        // Three findings of 40 bytes come to 2 + 3 - 1 + 120 = 124. This needs at least one
        // finding, which Data makes sure of.
        size_t size = 2 + items.size() - 1;  // the brackets and commas between
        // Each finding is formatted once to be measured and once more to be written. The measuring
        // has to be finished first, because the second pass drops the messages as it goes.
        for (const Diagnostic &d : items) {
            json.clear();
            FindingJson(json, d);
            size += json.size();
        }
        blocks.Begin("data-findings", size);
        json = "[";
        for (size_t i = 0; i < items.size(); ++i) {
            // Pieces of about 256 KiB: large enough to be worth handing on, small enough that the
            // JSON is not held whole.
            if (json.size() >= kPiece) {
                blocks.Append(json);
                json.clear();
            }
            if (i) json += ',';
            FindingJson(json, items[i]);
            items.DropMessagesBefore(i + 1);  // in the page now: their room for the next pieces
        }
        json += "]";
        blocks.Append(json);
        blocks.End();
    }

    // The order of the fields is fixed by the script, which reads them as f[0] to f[5].
    void FindingJson(std::string &json, const Diagnostic &d) const {
        json += d.severity == Severity::Error ? "[1," : "[0,";
        // Looking up with at() relies on Collect having entered the codes of the same findings.
        json += std::to_string(codes_.at(d.code)) + "," + std::to_string(d.position) + "," +
                std::to_string(d.number) + ",";
        Json(json, d.message);
        // Where it stands: a line of the catalog, or "FILE:LINE" of another file (the INI file).
        if (d.line == 0) {
            // 0 tells the script to show no place. For a bare line number it puts the catalog's
            // name in front, and a string is shown as it is.
            json += ",0]";
        } else if (d.file.empty() || d.file == in_.file) {
            json += "," + std::to_string(d.line) + "]";
        } else {
            json += ",";
            // As a JSON string, because the file name may hold backslashes or other characters
            // that need escaping.
            Json(json, d.file + ":" + std::to_string(d.line));
            json += "]";
        }
    }

    // {"texts": [text or null, ...] by the numbers' order,
    //  "stale": [[index, the reference text it was made from, or null], ...],
    //  "filled": [[index, the position it comes from], ...]}
    static std::string LanguageJson(const ReportCatalog::View &v, const std::vector<uint16_t> &numbers) {
        // Walks three ascending sequences side by side: the page's numbers, the column's entries
        // and the filled texts. With numbers 10, 11, 15 and texts for 10 and 15 the result is
        // ["a",null,"b"].
        const TextTable &t = *v.table;
        const TableLanguage &lang = t.languages[v.index];
        const ColumnStore &own = lang.texts.Store();
        std::string json = "{\"texts\":[", stale, filled, scratch;
        const std::deque<ColumnStore::Entry> &entries = own.Sorted();
        // Room for the texts and their quotes, so that the block seldom
        // grows (a copy of it for a moment) for its escapes.
        size_t room = json.size() + 8 * numbers.size() + 16;
        // The size field also carries the kUtf16 flag, which has to be masked out before the sizes
        // are added up.
        for (const ColumnStore::Entry &e : entries) room += e.size & ~ColumnStore::kUtf16;
        json.reserve(room + room / 16);
        auto text = entries.begin();
        // With nothing filled this iterator belongs to no map; it is not looked at then, since the
        // loop tests v.filled first.
        auto fill = v.filled ? v.filled->begin() : std::map<uint16_t, FilledText>::const_iterator();
        for (size_t i = 0; i < numbers.size(); ++i) {
            if (i) json += ',';
            const uint16_t number = numbers[i];
            while (text != entries.end() && text->number < number) ++text;
            const bool has = text != entries.end() && text->number == number;
            const FilledText *filledFrom = nullptr;
            if (v.filled) {
                while (fill != v.filled->end() && fill->first < number) ++fill;
                if (fill != v.filled->end() && fill->first == number) filledFrom = &fill->second;
            }
            // Tested before the text itself, because a filled text may be stored in the column too
            // and would otherwise pass for a translation.
            if (filledFrom) {
                // The file's own text, or the one a build would take.
                if (has) EntryUtf8(own, *text, scratch);
                else TextUtf8(t.languages[filledFrom->from].texts.at(filledFrom->sourceNumber).text, scratch);
                Json(json, scratch);
                // The index in the page's list is written, not the text's number, and the position
                // the text was taken from. The bracket or comma depends on whether this is the
                // first entry.
                filled += (filled.empty() ? "[" : ",[") + std::to_string(i) + "," +
                          std::to_string(filledFrom->from) + "]";
                // A filled text is no translation, so it is not asked whether it is stale.
                continue;
            }
            if (!has) {
                json += "null";
                continue;
            }
            EntryUtf8(own, *text, scratch);
            Json(json, scratch);
            // Without records of what the translations were made from the status is not looked up,
            // which saves the call for each text.
            if (lang.madeFrom.empty()) continue;
            const TranslationStatus status = StatusOf(t, v.index, number);
            if (status.state != TranslationState::Stale) continue;
            stale += (stale.empty() ? "[" : ",[") + std::to_string(i) + ",";
            if (status.previous) {
                TextUtf8(*status.previous, scratch);
                Json(stale, scratch);
            } else {
                // The text is known to be stale but not what it was made from; the script then
                // leaves out the line with the previous text.
                stale += "null";
            }
            stale += "]";
        }
        json += "]";
        // The entries carry their own brackets and this adds the outer pair: [[3,"old"],[9,null]].
        // An empty list is left out, and the script takes its absence for an empty one.
        if (!stale.empty()) json += ",\"stale\":[" + stale + "]";
        if (!filled.empty()) json += ",\"filled\":[" + filled + "]";
        json += '}';
        return json;
    }

    const ReportInput &in_;
    // The markup up to the data blocks; Data hands it on and empties it.
    std::string out_;
    // In the order of their positions, filled by Collect.
    std::vector<Language> languages_;
    // Kept in ascending order for the filter and without the negative positions.
    std::set<int> findingPositions_;
    std::map<std::string, size_t> codes_;  // code -> its index in the page's list, in order of appearance
    bool anyFilled_ = false;
    std::bitset<65536> numbers_;       // of every language, filled ones too
    std::bitset<65536> referenceOwn_;  // the reference's texts that are not filled
    size_t referenceTexts_ = 0;
};

}  // namespace

MlgCatalog::MlgCatalog(MlgTableReader &reader, Diagnostics &diagnostics) : reader_(reader), diagnostics_(diagnostics) {
    // At most two places: the reference stays in the first for good, and the other languages take
    // turns in the second. A catalog without languages gets none.
    pair_.languages.resize(reader.Languages() ? 1 : 0);
    if (!pair_.languages.empty()) {
        // The reference is read with its texts at once, as filled texts and stale translations are
        // looked up in it while other languages are written.
        pair_.languages[0] = reader.Read(0, true, diagnostics);
        Viewed(0);
    }
}

// The texts the file lists as filled that the block holds (a list that
// names a text the block lacks changes nothing: that text is missing).
ReportCatalog::View MlgCatalog::Viewed(size_t index) {
    const TableLanguage &l = pair_.languages[index];
    std::map<uint16_t, FilledText> &filled = filled_[index];
    // The map of this place still holds the fills of the language that was here before.
    filled.clear();
    for (const auto &f : l.filled)
        if (l.texts.count(f.first)) filled.emplace_hint(filled.end(), f.first, FilledText{f.second, f.first});
    // A null pointer stands for no filled texts, and the users of a view test for that. The view
    // points into this object, so one on the second place is good until the next language is read.
    return {&pair_, index, filled.empty() ? nullptr : &filled};
}

ReportCatalog::View MlgCatalog::Language(size_t position, bool texts) {
    // The reference is answered from what the constructor read, whatever texts says.
    if (position == 0) return {&pair_, 0, filled_[0].empty() ? nullptr : &filled_[0]};
    pair_.languages.resize(2);
    // Assigning an empty one frees the old texts before the reader allocates the new ones, so two
    // languages besides the reference are not in memory together.
    pair_.languages[1] = TableLanguage();  // the last block goes before the next comes
    // Its warnings once, when its texts are read.
    Diagnostics quiet([](const std::string &) {});
    // Collect and Data each read the language once; passing the real diagnostics both times would
    // report its warnings twice.
    pair_.languages[1] = reader_.Read(position, texts, texts ? diagnostics_ : quiet);
    return Viewed(1);
}

// The input's findings are used up by this, so a second report from the same input would show
// none.
void WriteReportHtml(const ReportInput &input, const ReportSink &sink) {
    PageOut page(sink);
    Page(input).Build(page);
}

// Holds the whole page in memory, unlike WriteReportHtml with a sink that passes the pieces on.
std::string FormatReportHtml(const ReportInput &input) {
    std::string html;
    WriteReportHtml(input, [&html](std::string_view piece) { html += piece; });
    return html;
}

}  // namespace mlgtool
