// Batches of INI reads (PlatIniBatchBegin/End) on POSIX: inside a batch the
// reads of its file answer what reads of the file give, from one reading of
// it; what changes the file is seen where it must be.
#include <gtest/gtest.h>

#include <dirent.h>

#include <climits>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ini_fixtures.h"
#include "ini_test_util.h"

namespace {

using initest::Get;
using initest::Put;
using initest::U;

// A batch for as long as the object lives.
class Batch {
  public:
    explicit Batch(const std::string &path) { PlatIniBatchBegin(U(path).c_str()); }
    ~Batch() { PlatIniBatchEnd(); }
};

std::string DataDir() { return qvrtest::SourceDir() + "/tests/posix/data/ini-probe"; }

// The section and key names of the probe's cases that are plain text, and a
// few more.
void ProbeNames(std::set<std::string> &sections, std::set<std::string> &keys) {
    sections = {"main", "MAIN", " main ", "Lang000", "lang000", "other", ""};
    keys = {"DefaultLanguage", "defaultlanguage", "NumberLangs", "NAME", "ID", "ACP", "k", ""};
    std::ifstream in(DataDir() + "/cases.tsv");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        std::stringstream split(line);
        for (std::string f; std::getline(split, f, '\t');) fields.push_back(f);
        auto plain = [](const std::string &f) { return !f.empty() && f[0] != '<' && f.find('\\') == std::string::npos; };
        if (fields.size() > 4 && plain(fields[3])) sections.insert(fields[3]);
        if (fields.size() > 4 && plain(fields[4])) keys.insert(fields[4]);
    }
}

TEST(PosixIniBatch, ReadsInABatchAnswerWhatReadsOfTheFileAnswerOverTheProbeCorpus) {
    std::set<std::string> sections, keys;
    ProbeNames(sections, keys);
    ASSERT_GT(keys.size(), 8u) << "no names read from cases.tsv";
    const std::string corpus = DataDir() + "/corpus";
    DIR *dir = opendir(corpus.c_str());
    ASSERT_NE(dir, nullptr) << corpus;
    int files = 0;
    while (struct dirent *entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        const std::string path = corpus + "/" + entry->d_name;
        ++files;
        // Each name at a capacity that holds any value and at one that cuts.
        std::vector<std::string> direct, batched;
        for (uint32_t capacity : {256u, 3u})
            for (const std::string &s : sections)
                for (const std::string &k : keys) {
                    initest::ReadResult r = Get(U(path), U(s), U(k), capacity);
                    direct.push_back(std::to_string(r.ret) + " " + qvrtest::ToUtf8(r.text));
                }
        {
            Batch batch(path);
            for (uint32_t capacity : {256u, 3u})
                for (const std::string &s : sections)
                    for (const std::string &k : keys) {
                        initest::ReadResult r = Get(U(path), U(s), U(k), capacity);
                        batched.push_back(std::to_string(r.ret) + " " + qvrtest::ToUtf8(r.text));
                    }
        }
        ASSERT_EQ(batched.size(), direct.size());
        size_t i = 0;
        for (uint32_t capacity : {256u, 3u})
            for (const std::string &s : sections)
                for (const std::string &k : keys) {
                    EXPECT_EQ(batched[i], direct[i])
                        << entry->d_name << " [" << s << "] " << k << " at capacity " << capacity;
                    ++i;
                }
    }
    closedir(dir);
    EXPECT_GT(files, 100);
}

TEST(PosixIniBatch, WhatChangesTheFileIsSeenWhereItMustBe) {
    qvrtest::TempDir dir;
    const std::string a = dir.Path("a.ini"), b = dir.Path("b.ini");
    auto value = [](const std::string &v) { return "[main]\nk=" + v + "\n"; };
    auto read = [](const std::string &path) { return qvrtest::ToUtf8(Get(path, "main", "k").text); };

    // The batch reads its file once: a change during it shows after it, and
    // in the next batch.
    qvrtest::WriteFile(a, value("1"));
    {
        Batch batch(a);
        EXPECT_EQ(read(a), "1");
        qvrtest::WriteFile(a, value("2"));
        EXPECT_EQ(read(a), "1") << "the batch read its file again";
    }
    EXPECT_EQ(read(a), "2") << "after the batch";
    {
        Batch next(a);
        EXPECT_EQ(read(a), "2") << "the next batch";
    }

    // A write of the thread ends the batch's reading of the file.
    {
        Batch batch(a);
        EXPECT_EQ(Put(a, "main", "k", "3"), 1);
        EXPECT_EQ(read(a), "3") << "a read after the thread's own write";
        qvrtest::WriteFile(a, value("4"));
        EXPECT_EQ(read(a), "4") << "reads after the write read the file";
    }
    // So does a replace of a key where it exists.
    {
        Batch batch(a);
        EXPECT_EQ(read(a), "4");
        EXPECT_EQ(PlatIniReplace(U(a).c_str(), u"main", u"k", u"ERROR", u"7"), 1);
        EXPECT_EQ(read(a), "7") << "a read after the thread's own replace";
        EXPECT_EQ(PlatIniReplace(U(a).c_str(), u"main", u"k", u"ERROR", u"4"), 1);
        EXPECT_EQ(read(a), "4");
    }

    // Other files are read as they are; nested batches keep the outer file.
    qvrtest::WriteFile(b, value("b1"));
    {
        Batch outer(a);
        Batch inner(b);
        qvrtest::WriteFile(b, value("b2"));
        qvrtest::WriteFile(a, value("5"));
        EXPECT_EQ(read(b), "b2") << "another file during a batch";
        EXPECT_EQ(read(a), "4") << "the outer batch's file";
    }
    EXPECT_EQ(read(a), "5");

    // A file missing at the start stays missing for the batch.
    const std::string late = dir.Path("late.ini");
    {
        Batch batch(late);
        qvrtest::WriteFile(late, value("6"));
        EXPECT_EQ(read(late), "ERROR");
    }
    EXPECT_EQ(read(late), "6");
}

TEST(PosixIniBatch, EachThreadHasItsOwnBatch) {
    qvrtest::TempDir dir;
    const std::string a = dir.Path("a.ini");
    qvrtest::WriteFile(a, std::string("[main]\nk=1\n"));
    Batch batch(a);
    qvrtest::WriteFile(a, std::string("[main]\nk=2\n"));
    std::string seen;
    std::thread other([&] { seen = qvrtest::ToUtf8(Get(a, "main", "k").text); });
    other.join();
    EXPECT_EQ(seen, "2") << "another thread read this thread's batch";
    EXPECT_EQ(qvrtest::ToUtf8(Get(a, "main", "k").text), "1");
}

TEST(PosixIniBatch, EveryListLoadReadsTheFileAnew) {
    // Through the exports: a language list load is one batch; the next load
    // sees a file another process changed meanwhile.
    qvrtest::TempDir dir;
    const std::string ini = dir.Path("list.ini");
    qvrtest::WriteFile(ini, qvrtest::ini::MakeIni("2", "1", {{"One", "4901", "1252"}, {"Two", "4902", "1252"}}));
    const TlsHandle h = InitializeQVRlagTls();
    ASSERT_NE(h, QVRLANGW_INVALID_HANDLE);
    int32_t id = INT32_MIN;
    ASSERT_EQ(SetInitQVRlagIniFileW(h, U(ini).c_str()), 1);
    EXPECT_EQ(GetActiveLanguage(h, &id), 1);
    EXPECT_EQ(id, 4902);
    qvrtest::WriteFile(ini, qvrtest::ini::MakeIni("3", "2", {{"A", "4911", "1252"}, {"B", "4912", "1252"},
                                                          {"C", "4913", "1252"}}));
    ASSERT_EQ(SetInitQVRlagIniFileW(h, U(ini).c_str()), 1);
    EXPECT_EQ(GetActiveLanguage(h, &id), 1);
    EXPECT_EQ(id, 4913);
    EXPECT_EQ(SetActiveLanguage(h, 4911), 1);
    EXPECT_EQ(qvrtest::ToUtf8(Get(ini, "main", "DefaultLanguage").text), "0") << "the choice after the load";
    SetInitQVRlagIniFileW(h, U(dir.Path("absent.ini")).c_str());
    EXPECT_EQ(UnInitializeQVRlagTls(h), 1);
}

}  // namespace
