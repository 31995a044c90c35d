// The catalog that mlgtool's fuzz targets import into and check against: a
// CSV source with every optional column, its INI file, and their names. The
// seed generator (make_seeds.cpp) writes PO, XLIFF and CSV seeds that match
// it, so that fuzzing starts from files the importers take.
#ifndef QVR_FUZZ_TOOL_FIXTURE_H
#define QVR_FUZZ_TOOL_FIXTURE_H

namespace qvrfuzz {

// Three languages: 1252, 1252 and the double-byte 932, so that check's
// code-page findings have something to find.
inline const char *ToolFixtureIni() {
    return "[main]\r\nNumberLangs=3\r\nDefaultLanguage=0\r\n"
           "[Lang000]\r\nNAME=English\r\nID=1033\r\nACP=1252\r\n"
           "[Lang001]\r\nNAME=Deutsch\r\nID=0x0407\r\nACP=1252\r\n"
           "[Lang002]\r\nNAME=Nihongo\r\nID=1041\r\nACP=932\r\n";
}

// Keys, notes, formats, a stale translation (Deutsch:from differs from the
// English), an empty text (""), a missing one, a line break, quotes and an
// accelerator.
inline const char *ToolFixtureCsv() {
    return "id,aux,key,note,format,English,Deutsch,Deutsch:from,Nihongo\r\n"
           "1,0,menu.file,File menu,,&File,&Datei,&File,\xe3\x83\x95\xe3\x82\xa1\xe3\x82\xa4\xe3\x83\xab(&F)\r\n"
           "2,0,,,,Size,Gr\xc3\xb6\xc3\x9f" "e,Size,\xe3\x82\xb5\xe3\x82\xa4\xe3\x82\xba\r\n"
           "6,0,,Status bar,printf,File %s not found.,Datei %s nicht gefunden.,File %s not found.,\r\n"
           "7,0,,,printf,%d of %d files copied,%d von %d Dateien kopiert,%d of %d file copied,%d / %d\r\n"
           "10,0,,,,\"First line\r\nSecond line\",\"Erste Zeile\r\nZweite Zeile\",,\r\n"
           "11,0,quote,,,\"He said \"\"yes\"\".\",\"Er sagte \"\"ja\"\".\",,\"\"\r\n"
           "12,258,,,brace,Hello {0},Hallo {0},Hello {0},\r\n"
           "33,0,date.status,Date in the status bar,strftime,\"%b %d, %Y\",%d. %b %Y,\"%b %d, %Y\",\r\n"
           "40,0,,,,May,Mai,,\r\n"
           "41,0,,,,May,Mai,,\r\n";
}

}  // namespace qvrfuzz

#endif
