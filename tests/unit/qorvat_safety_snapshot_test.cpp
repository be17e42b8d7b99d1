// The snapshot file read back as written, a damaged one refused with a word,
// and the reads that differ between servers, to the letter.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <streambuf>
#include <utility>

#include "base/sha256.h"
#include "qorvat_safety_fixture.h"
#include "safety/check/snapshot_place.h"
#include "safety/read/row_digest.h"
#include "safety/read/server_forms.h"
#include "safety/read/snapshot_options.h"
#include "safety/snapshot/snapshot.h"
#include "support/temp_folder.h"

namespace qor::qorvat::safety {
namespace {

// The text with its own digest made again, as an editor that knows the form
// would: what the reader then finds in the fields themselves.
std::string Resealed(std::string text) {
    const std::string field = ",\n\"sha256\":\"";
    const std::size_t at = text.rfind(field);
    return text.substr(0, at) + field + Sha256Hex(text.substr(0, at)) + "\"}\n";
}

TEST(SafetySnapshotFile, ReadsBackWhatItWrote) {
    Snapshot s = fixture::Books();
    // What a careless reader would lose: NULLs, keys that are no numbers,
    // quotes and Greek in a cell, a key column of its own.
    s.Table("Client")->rows.Set("Κ-\"7\"", std::nullopt);
    s.Table("Client")->keyColumn = "Code";
    s.postingRows["3"]["AccountCode"] = std::nullopt;
    s.postingRows["2"]["AccountCode"] = "PWD=secret;\t\x01";  // kept as it is: the rows are data
    s.postingRows["1"]["AccountCode"] = "Πωλήσεις \"24%\"\\";
    // The history by whole keys, its documents numbers until one is not.
    s.historyDocuments = DocumentLinks(true);
    for (const char* key : {"1", "2", "3"}) s.historyDocuments.Set(key, key);
    s.historyDocuments.Set("9", std::nullopt);
    s.historyDocuments.Set("5", "Δ-5");
    s.historyDocuments.Set("2", "20");
    s.items["18"] = {std::nullopt, "12", std::nullopt};
    s.database = "qor";
    TableRows& documents = *s.Table("DocHdSal");
    documents.columns = {{"AA", 4, "int", 0}, {"VatValue", 3, "decimal", 2}, {"Notes", -10, "text", 0}};
    documents.leftOut = {"ChangedAt"};
    documents.notCovered = {"Notes (a large object)"};
    documents.coverage = {{"VatValue", Coverage::Form}, {"Notes", Coverage::None}};
    documents.digested = true;
    // Whole keys as ranges: a run of one category, a gap, a NULL category,
    // a negative key, and more rows than one text of digests holds.
    documents.rows = RowSet(true);
    for (int64_t key = 1; key <= 2500; ++key) documents.rows.InsertNumber(key, key < 2000 ? Category(0) : Category(1));
    documents.rows.InsertNumber(-7, std::nullopt);
    documents.rows.InsertNumber(9000, 5);
    for (std::size_t at = 0; at < documents.rows.size(); ++at) {
        Digest digest{};
        digest[at % 16] = static_cast<uint8_t>(at);
        digest[15 - at % 16] ^= static_cast<uint8_t>(at >> 8);
        documents.rows.SetDigestAt(at, digest);
    }
    const Snapshot back = SnapshotFromJson(SnapshotToJson(s));
    EXPECT_EQ(SnapshotToJson(back), SnapshotToJson(s));
    EXPECT_EQ(back.Table("Client")->rows.At("Κ-\"7\""), std::nullopt);
    EXPECT_EQ(back.Table("Client")->keyColumn, "Code");
    EXPECT_EQ(back.postingRows.at("1").at("AccountCode"), Cell("Πωλήσεις \"24%\"\\"));
    EXPECT_EQ(back.postingRows.at("3").at("AccountCode"), std::nullopt);
    EXPECT_EQ(back.postingRows.at("2").at("AccountCode"), Cell("PWD=secret;\t\x01"));
    EXPECT_TRUE(back.documentsMeetingCondition == s.documentsMeetingCondition);
    EXPECT_TRUE(back.historyDocuments == s.historyDocuments);
    EXPECT_EQ(back.historyDocuments.DocumentOf("2"), Cell("20"));
    EXPECT_EQ(back.historyDocuments.DocumentOf("5"), Cell("Δ-5"));
    EXPECT_EQ(back.historyDocuments.DocumentOf("9"), std::nullopt);
    EXPECT_EQ(back.historyDocuments.DocumentOf("4"), std::nullopt);
    EXPECT_EQ(back.taxCategories, s.taxCategories);
    EXPECT_EQ(back.checksums, s.checksums);
    EXPECT_EQ(back.KeyColumns().at("Client"), "Code");
    EXPECT_EQ(back.database, "qor");
    EXPECT_EQ(back.Table("DocHdSal")->columns, documents.columns);
    EXPECT_EQ(back.Table("DocHdSal")->leftOut, documents.leftOut);
    EXPECT_EQ(back.Table("DocHdSal")->coverage, documents.coverage);
    EXPECT_TRUE(back.Table("DocHdSal")->rows == documents.rows);
    EXPECT_EQ(back.Table("DocHdSal")->rows.At("2000"), Category(1));
    EXPECT_EQ(back.Table("DocHdSal")->rows.At("-7"), std::nullopt);
    EXPECT_FALSE(back.Table("DocHdSal")->rows.Has("2501"));
    EXPECT_FALSE(back.Table("Client")->digested);
}

// Decodes every code point and judges it: no overlong form, no surrogate,
// nothing past U+10FFFF, no sequence cut short.
bool DecodesAsUtf8(const std::string& text) {
    for (std::size_t at = 0; at < text.size();) {
        const auto b = static_cast<unsigned char>(text[at]);
        const int length = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || at + length > text.size()) return false;
        uint32_t code = length == 1 ? b : b & (0x7F >> length);
        for (int i = 1; i < length; ++i) {
            const auto c = static_cast<unsigned char>(text[at + i]);
            if ((c >> 6) != 0x2) return false;
            code = (code << 6) | (c & 0x3F);
        }
        const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        at += length;
    }
    return true;
}

// A column in a legacy code page, or bytes cut mid-character: the file stays
// valid UTF-8, and each byte comes back as it was.
TEST(SafetySnapshotFile, BytesThatAreNoUtf8AreEscapedAndComeBackWhole) {
    const std::vector<std::string> texts{
        "\xC1\xE8\xE7\xED\xE1",        // Αθήνα in Windows-1253
        "\xCE",                        // the first byte of Α alone
        "\xE2\x82",                    // € cut short
        "\xC0\xAF",                    // an overlong '/'
        "\xED\xA0\x80",                // a surrogate written as UTF-8
        "\xF4\x90\x80\x80",            // past U+10FFFF
        "Αθήνα \xF0\x9F\x98\x80 \xFF",  // well-formed beside a stray byte
    };
    for (const std::string& text : texts) {
        Snapshot s = fixture::Books();
        s.postingRows["1"]["AccountCode"] = text;
        const std::string json = SnapshotToJson(s);
        // Only well-formed UTF-8 in the file, and no lone surrogate that a
        // strict parser refuses: such a text is written as its bytes.
        EXPECT_TRUE(DecodesAsUtf8(json)) << text;
        EXPECT_EQ(json.find("\\ud"), std::string::npos) << text;
        EXPECT_EQ(SnapshotFromJson(json).postingRows.at("1").at("AccountCode"), Cell(text));
    }
    Snapshot s = fixture::Books();
    s.postingRows["1"]["AccountCode"] = std::string("\xC1x");
    EXPECT_NE(SnapshotToJson(s).find("{\"bytes\":\"c178\"}"), std::string::npos);
}

// A field's name can only be a JSON string: one that is no UTF-8 stops the
// writer rather than leave a file that no reader takes.
TEST(SafetySnapshotFile, ANameThatIsNoUtf8IsRefusedWhenWritten) {
    Snapshot column = fixture::Books();
    column.postingRows["1"]["Account\xC1"] = "x";
    Snapshot table = fixture::Books();
    table.checksums["InvVat\xFF"] = "1";
    for (const Snapshot& s : {column, table}) {
        try {
            SnapshotToJson(s);
            ADD_FAILURE() << "written";
        } catch (const std::runtime_error& why) {
            EXPECT_NE(std::string(why.what()).find("is no UTF-8 text"), std::string::npos) << why.what();
        }
    }
}

TEST(SafetySnapshotFile, ReadsEscapesThatAnEditorMayWrite) {
    std::string text = SnapshotToJson(fixture::Books());
    text.replace(text.find("\"target\":\"erp\""), 14, "\"target\":\"\\u03b1\\ud83d\\ude00\\/x\"");
    // A field that a later qorvat may add is passed over.
    text.insert(1, "\"comment\":{\"a\":[1,2.5e3,true,null,\"x\"]},");
    const Snapshot back = SnapshotFromJson(Resealed(text));
    EXPECT_EQ(back.target, "α\xF0\x9F\x98\x80/x");
    EXPECT_EQ(back.tables.size(), fixture::Books().tables.size());
}

TEST(SafetySnapshotFile, SavedAndLoadedFromAFile) {
    const qor::testing::TempFolder folder;
    const std::string path = (folder.path() / "night.snap.json").string();
    const std::string digest = SaveSnapshot(fixture::Books(), path);
    EXPECT_FALSE(std::filesystem::exists(path + ".partial"));
    // What the journal records of the file: the digest of its bytes as they lie.
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(digest, Sha256Hex(bytes));
    EXPECT_EQ(LoadSnapshot(path).fileSha256, digest);
    EXPECT_EQ(SnapshotToJson(LoadSnapshot(path)), SnapshotToJson(fixture::Books()));
    EXPECT_THROW(LoadSnapshot((folder.path() / "none.json").string()), std::runtime_error);
}

// A loaded snapshot carries its file's digest from the read; what the check
// sets beside the journal's records must be the same as when the file is
// hashed anew, the connection string's target included, by which the
// records of older journals are placed.
TEST(SafetySnapshotFile, ALoadedSnapshotsFactsAreThoseOfItsFile) {
    const qor::testing::TempFolder folder;
    const std::string path = (folder.path() / "night.snap.json").string();
    Snapshot books = fixture::Books();
    books.target = "DSN=qor;DATABASE=erp";
    books.database = "erp";
    SaveSnapshot(books, path);
    Snapshot unhashed = LoadSnapshot(path);
    const SnapshotFacts read = FactsOf(unhashed, path);
    unhashed.fileSha256.clear();
    const SnapshotFacts anew = FactsOf(unhashed, path);
    EXPECT_EQ(read.sha256, anew.sha256);
    EXPECT_EQ(read.serverTime, anew.serverTime);
    EXPECT_EQ(read.database, "erp");
    EXPECT_EQ(read.target, "DSN=qor;DATABASE=erp");
    EXPECT_EQ(read.target, anew.target);
}

// A run snapshotted before qorvat named servers must still be checked and
// undone: a format-3 file, which has no "server", reads with none, and its
// database still names the books.
TEST(SafetySnapshotFile, AFormatThreeFileIsReadAndNamesNoServer) {
    Snapshot books = fixture::Books();
    books.database = "erp";
    books.server = "host db1, port 3306, data directory /var/lib/mysql/";
    const std::string four = SnapshotToJson(books);
    EXPECT_EQ(SnapshotFromJson(four).server, books.server);
    std::string three = four;
    three.replace(three.find("\"format\":4"), 10, "\"format\":3");
    const std::size_t server = three.find(",\n\"server\":");
    three.erase(server, three.find(",\n", server + 1) - server);
    const Snapshot old = SnapshotFromJson(Resealed(three));
    EXPECT_EQ(old.format, 3);
    EXPECT_EQ(old.server, "");
    EXPECT_EQ(old.database, "erp");
    EXPECT_EQ(old.tables.size(), books.tables.size());
}

TEST(SafetySnapshotFile, ADamagedSnapshotIsRefusedWithAWord) {
    const std::string whole = SnapshotToJson(fixture::Books());
    const auto edited = [&](const std::string& what, const std::string& with) {
        std::string t = whole;
        t.replace(t.find(what), what.size(), with);
        return t;
    };
    const std::vector<std::pair<std::string, std::string>> damaged{
        // Cut, edited, or grown: the file's own digest tells.
        {whole.substr(0, whole.size() / 2), "no digest"},
        {whole.substr(0, whole.size() - 10), "does not end with its digest"},
        {whole + "x", "does not end with its digest"},
        {edited("[\"1\",0]", "[\"1\",4]"), "does not match its own digest"},
        {edited("\"target\":\"erp\"", "\"target\":\"erq\""), "does not match its own digest"},
        {"[1,2]", "no digest"},
        // An older file proves only the categories.
        {"{\"format\":1,\n\"serverTime\":\"x\"}", "take a new snapshot"},
        // What only the fields tell, behind a digest made again.
        {Resealed(edited("\"format\":4", "\"format\":2")), "take a new snapshot"},
        {Resealed(edited("\"format\":4", "\"format\":5")), "format 5"},
        {Resealed(edited("\"format\":4,", "\"format\":4,\"format\":4,")), "twice"},
        // Format 4 names its server; only a format-3 file may go without.
        {Resealed(edited("\"server\":", "\"serve\":")), "\"server\""},
        {Resealed(edited("\"database\":", "\"base\":")), "\"database\""},
        {Resealed(edited("[\"1\",0]", "[\"1\",0.5]")), "whole number"},
        // A key column goes into the check's reads: only a plain name passes.
        {Resealed(edited("\"keyColumn\":\"AA\"", "\"keyColumn\":\"AA, 1 from InvVat union select AA\"")),
         "no column name"},
    };
    for (const auto& [text, word] : damaged) {
        std::string said;
        try {
            SnapshotFromJson(text);
            ADD_FAILURE() << "taken: " << text.substr(0, 60);
        } catch (const std::runtime_error& why) {
            said = why.what();
            EXPECT_NE(said.find(word), std::string::npos) << said;
        }
        // A file is read as a stream, never whole: it is refused alike.
        std::istringstream file(text);
        try {
            SnapshotFromStream(file);
            ADD_FAILURE() << "taken as a stream: " << text.substr(0, 60);
        } catch (const std::runtime_error& why) {
            EXPECT_EQ(std::string(why.what()), said);
        }
    }
}

// A file's bytes that give one text on the first read and another on the
// second, as a file changed between the proof of its digest and its fields.
class TwoFacedFile : public std::streambuf {
public:
    TwoFacedFile(std::string first, std::string second) : faces_{std::move(first), std::move(second)} { Show(0); }

private:
    void Show(std::size_t face) {
        char* begin = faces_[face].data();
        setg(begin, begin, begin + faces_[face].size());
    }
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) override {
        if (off != 0 || dir != std::ios_base::beg) return pos_type(off_type(-1));
        Show(1);
        return pos_type(0);
    }
    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override {
        return seekoff(off_type(pos), std::ios_base::beg, which);
    }
    std::string faces_[2];
};

// A snapshot taken before the upgrade is still read, and read again with
// the forms it was taken with: its digests hold for its own forms only.
TEST(SafetySnapshotFile, AFormatThreeFileIsReadAndItsFormsKept) {
    std::string text = SnapshotToJson(fixture::Books());
    text.replace(text.find("\"format\":4"), 10, "\"format\":3");
    const Snapshot old = SnapshotFromJson(Resealed(text));
    EXPECT_EQ(old.format, 3);
    EXPECT_EQ(OptionsOf(old).formsOf, 3);
    EXPECT_EQ(OptionsOf(fixture::Books()).formsOf, kSnapshotFormat);
}

// Books whose documents are digested: a column of its exact form, a large
// object hashed apart, one not covered, and one left out by the configuration.
Snapshot WithDigestedDocuments() {
    Snapshot s = fixture::Books();
    TableRows& documents = *s.Table("DocHdSal");
    documents.columns = {{"AA", 4, "int", 0},      {"TaxCat", 5, "smallint", 0}, {"VatValue", 3, "decimal", 2},
                         {"Notes", -10, "text", 0}, {"Stamp", -2, "timestamp", 0}, {"ChangedAt", 93, "datetime", 0}};
    documents.leftOut = {"ChangedAt"};
    documents.notCovered = {"Stamp (a row version, which the server changes with every write)"};
    documents.coverage = {{"VatValue", Coverage::Form}, {"Notes", Coverage::Hash}, {"Stamp", Coverage::None}};
    documents.digested = true;
    for (std::size_t at = 0; at < documents.rows.size(); ++at) documents.rows.SetDigestAt(at, Digest{});
    return s;
}

// The record of each column's coverage is what the check and the undo
// compute the digests by: it comes back as written, and one that does not
// name the digested columns each once, in order, is refused, as is a
// format-4 table without it. A format-3 file has none and keeps its forms.
TEST(SafetySnapshotFile, TheRecordOfEachColumnsCoverageIsReadStrictly) {
    const Snapshot s = WithDigestedDocuments();
    const std::string whole = SnapshotToJson(s);
    const std::string record = "\"coverage\":[[\"VatValue\",\"form\"],[\"Notes\",\"hash\"],[\"Stamp\",\"none\"]]";
    ASSERT_NE(whole.find(record), std::string::npos) << whole.substr(0, 2000);
    const Snapshot back = SnapshotFromJson(whole);
    EXPECT_EQ(back.Table("DocHdSal")->coverage, s.Table("DocHdSal")->coverage);
    const SnapshotOptions options = OptionsOf(back);
    EXPECT_TRUE(options.recorded);
    EXPECT_EQ(options.coverage.at("DocHdSal"), s.Table("DocHdSal")->coverage);

    const auto with = [&](const std::string& instead) {
        std::string t = whole;
        t.replace(t.find(record), record.size(), instead);
        return Resealed(t);
    };
    const std::vector<std::pair<std::string, std::string>> damaged{
        {with("\"coverage\":[[\"VatValue\",\"form\"],[\"Notes\",\"hash\"]]"), "does not name its digested columns"},
        {with(record.substr(0, record.size() - 1) + ",[\"ChangedAt\",\"form\"]]"), "does not name its digested columns"},
        {with("\"coverage\":[[\"Notes\",\"hash\"],[\"VatValue\",\"form\"],[\"Stamp\",\"none\"]]"),
         "does not name its digested columns"},
        {with("\"coverage\":[[\"VatValue\",\"form\"],[\"Notes\",\"md5\"],[\"Stamp\",\"none\"]]"),
         "not [name, \"form\", \"hash\" or \"none\"]"},
        {with("\"coverage\":[[\"VatValue\"],[\"Notes\",\"hash\"],[\"Stamp\",\"none\"]]"), "a column's coverage is not"},
        {with("\"coverage\":[[\"VatValue\",\"form\",1],[\"Notes\",\"hash\"],[\"Stamp\",\"none\"]]"),
         "a column's coverage is not"},
        {with("\"coverageOf\":[]"), "no record of how its columns were covered"},
    };
    for (const auto& [text, word] : damaged) {
        try {
            SnapshotFromJson(text);
            ADD_FAILURE() << "taken: " << word;
        } catch (const std::runtime_error& why) {
            EXPECT_NE(std::string(why.what()).find(word), std::string::npos) << why.what();
        }
    }

    std::string old = whole;
    old.replace(old.find("\"format\":4"), 10, "\"format\":3");
    const Snapshot three = SnapshotFromJson(Resealed(old));
    EXPECT_TRUE(three.Table("DocHdSal")->coverage.empty());
    EXPECT_FALSE(OptionsOf(three).recorded);
}

TEST(SafetySnapshotFile, AFileThatChangesBetweenItsTwoReadsIsRefused) {
    const std::string whole = SnapshotToJson(fixture::Books());
    std::string other = whole;
    other.replace(other.find("\"target\":\"erp\""), 14, "\"target\":\"erq\"");
    // Each face is whole and sealed: only the two reads set side by side tell.
    other = Resealed(other);
    for (const auto& [first, second] : {std::pair{whole, other}, std::pair{other, whole}}) {
        TwoFacedFile bytes(first, second);
        std::istream file(&bytes);
        try {
            const Snapshot read = SnapshotFromStream(file);
            ADD_FAILURE() << "taken, of " << read.target;
        } catch (const std::runtime_error& why) {
            EXPECT_NE(std::string(why.what()).find("changed while it was read"), std::string::npos) << why.what();
        }
    }
    TwoFacedFile same(whole, whole);
    std::istream file(&same);
    EXPECT_EQ(SnapshotFromStream(file).target, "erp");
}

TEST(SafetyServerForms, EachServersFormToTheLetter) {
    EXPECT_EQ(ServerKindOf("MariaDB"), ServerKind::MariaDB);
    EXPECT_EQ(ServerKindOf("MySQL"), ServerKind::MariaDB);
    EXPECT_EQ(ServerKindOf("Microsoft SQL Server"), ServerKind::SqlServer);
    EXPECT_EQ(ServerKindOf("Oracle"), ServerKind::Oracle);
    EXPECT_EQ(ServerKindOf("PostgreSQL"), ServerKind::Other);

    EXPECT_EQ(ChecksumQuery(ServerKind::MariaDB, "InvVat", {"AA", "TaxCat"}), "CHECKSUM TABLE InvVat");
    EXPECT_EQ(ChecksumQuery(ServerKind::SqlServer, "DocHdSal", {"AA", "TaxCat"}),
              "select CHECKSUM_AGG(BINARY_CHECKSUM(*)) from DocHdSal");
    EXPECT_EQ(ChecksumQuery(ServerKind::Oracle, "InvVat", {"AA", "VATCtgr", "VATVal", "TaxCat"}),
              "select sum(ora_hash(AA || '|' || VATCtgr || '|' || VATVal || '|' || TaxCat)) from InvVat");
    EXPECT_EQ(ChecksumQuery(ServerKind::Other, "InvVat", {"AA"}), "");

    EXPECT_EQ(ReadOnlyTransactionStatement(ServerKind::MariaDB),
              "SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY");
    EXPECT_EQ(ReadOnlyTransactionStatement(ServerKind::Oracle), "SET TRANSACTION READ ONLY");
    EXPECT_EQ(ReadOnlyTransactionStatement(ServerKind::SqlServer), "SET TRANSACTION ISOLATION LEVEL SNAPSHOT");

    EXPECT_EQ(ServerTimeQuery(ServerKind::MariaDB), "select date_format(utc_timestamp(6), '%Y-%m-%dT%H:%i:%s.%fZ')");
    EXPECT_EQ(ServerTimeQuery(ServerKind::SqlServer), "select convert(varchar(30), sysutcdatetime(), 126) + 'Z'");
    EXPECT_EQ(ServerTimeQuery(ServerKind::Oracle),
              "select to_char(sys_extract_utc(systimestamp), 'YYYY-MM-DD\"T\"HH24:MI:SS.FF6') || 'Z' from dual");

    EXPECT_EQ(MeetsDocumentCondition(),
              "case when exists (select 1 from DocParam where tbl.ParamsCode = DocParam.Code and (UpdCost=1 "
              "or tbl.Type1<>12 or (tbl.Type1=12 and (tbl.FlagTrans<>0 or CancelAct<>0 or (StockAction<>0 and "
              "(UpdPrice=1 or (UpdOrder=0 and UpdOrdQ=0 and UpdQuant=0))))))) then 1 else 0 end");
}

}  // namespace
}  // namespace qor::qorvat::safety
