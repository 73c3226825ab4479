// The storage layer on its own: how statements of the Jet dialect are turned
// into bound parameters, and what the catalog shows of a table.
#include "platform/core/Exceptions.h"
#include "platform/database/Catalog.h"
#include "platform/database/Connection.h"
#include "platform/database/JetSql.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>
#include <filesystem>
#include <string>
#include <vector>
#include <sqlite3.h>

namespace {

// Flattens a rewritten statement into its SQL followed by each parameter with a type letter, such
// as "N = ? | i:2". One string comparison then checks the text and the number, order, type and
// value of the parameters. Reals go through std::to_string, so 1.5 shows as 1.500000.
std::string describe(const TJetStatement& s)
{
    std::string out = s.Sql;
    for (const TJetParam& p : s.Params) {
        out += " | ";
        switch (p.kind) {
        case TJetParam::Text: out += "t:" + p.text; break;
        case TJetParam::Integer: out += "i:" + std::to_string(p.integer); break;
        case TJetParam::Real: out += "r:" + std::to_string(p.real); break;
        case TJetParam::DateTime: out += "d:" + p.text; break;
        }
    }
    return out;
}

TEST(JetSql, LiteralsBecomeParameters)
{
    // A minus sign stays in the SQL, so -1 becomes -? with the parameter 1. A doubled quote inside
    // a literal stands for one quote, and a comment mark or semicolon inside a literal is plain
    // text. Digits within names such as B2 or T9 are left alone. A date without a time gets
    // midnight, and its month and day are padded. Twenty nines are too many for a 64-bit integer,
    // so that number becomes a real.
    const std::pair<const char*, const char*> cases[] = {
        {"DELETE FROM TVChannel WHERE ChannelNo = 2 AND ChannelEx = -1 AND Name = \"Name\";",
         "DELETE FROM TVChannel WHERE ChannelNo = ? AND ChannelEx = -? AND Name = ?; | i:2 | i:1 | t:Name"},
        {"INSERT INTO T(A,B2,C) VALUES(\"x\"\" OR \"\"1\"\"=\"\"1\",'it''s',1.5);",
         "INSERT INTO T(A,B2,C) VALUES(?,?,?); | t:x\" OR \"1\"=\"1 | t:it's | r:1.500000"},
        {"SELECT * FROM [My Table] WHERE D = #2024/02/29 07:05:09# OR D = #2024-1-2#",
         "SELECT * FROM \"My Table\" WHERE D = ? OR D = ? | d:2024-02-29 07:05:09 | d:2024-01-02 00:00:00"},
        {"SELECT Col1 FROM T9 WHERE x=99999999999999999999",
         "SELECT Col1 FROM T9 WHERE x=? | r:100000000000000000000.000000"},
        {"SELECT \"--\" , \";\" ", "SELECT ? , ?  | t:-- | t:;"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(describe(RewriteJetSql(in)), out) << in;
}

TEST(JetSql, MalformedStatementsAreRefused)
{
    // Covers literals and brackets left open, a month 13, a date that is none, and a number
    // running into letters. The placeholders SQLite would accept are refused too: the statement's
    // own would mix with those the rewriter puts in and upset the count.
    for (const char* bad : {"SELECT \"open", "SELECT 'open", "SELECT #2024/13/01#", "SELECT #never#",
                            "SELECT * FROM T WHERE a = ?", "SELECT :a", "SELECT @a", "SELECT $a", "SELECT 12abc",
                            "SELECT [open"})
        EXPECT_THROW(RewriteJetSql(bad), EDatabaseError) << bad;
}

// The members are initialized in this order and each uses the one before, so they must not be
// rearranged. Only the path is made up here; the database file does not exist until a test creates
// it.
struct Db {
    testsupport::TempDir dir;
    std::string file = (dir.path() / "t.mdb").string();
    std::string cs = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file + ";";
};

TEST(DBConnection, ConnectionStringsAndOpening)
{
    Db db;
    TDBConnection c;
    // In turn: no provider, a provider other than Jet, and no data source. The assignment stands
    // outside the check, so it is Open that has to refuse them.
    for (const std::string& bad : {std::string("Data Source=" + db.file + ";"),
                                   std::string("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=" + db.file + ";"),
                                   std::string("Provider=Microsoft.Jet.OLEDB.4.0;")}) {
        c.ConnectionString = bad;
        EXPECT_THROW(c.Open(), EDatabaseError) << bad;
    }
    c.ConnectionString = db.cs;
    EXPECT_THROW(c.Open(), EDatabaseError);  // no file yet, and Open never makes one
    // Keys and the provider name are matched whatever their case and the blanks around them, and a
    // key of no interest is passed over.
    c.ConnectionString = " provider = microsoft.jet.oledb.4.0 ; DATA SOURCE=" + db.file + "; Persist Security Info=False";
    c.CreateNew();
    EXPECT_TRUE(c.Connected());
    EXPECT_THROW(c.CreateNew(), EDatabaseError);  // never over an existing file
    c.Close();
    c.Open();
    EXPECT_TRUE(c.Connected());
    c.Close();
    // A second Close has to be harmless, and a statement after it has to throw.
    c.Close();
    int affected = 0;
    EXPECT_THROW(c.Execute("SELECT 1", affected), EDatabaseError);
}

// A path named directly is never parsed: whatever it holds, the file made is
// exactly the one named, and nothing appears beside it.
TEST(DBConnection, TargetPathIsTakenAsItIs)
{
    testsupport::TempDir dir;
    const std::string root = dir.path().string();
    // Each name would upset a parser of connection strings: a semicolon, a second Data Source
    // pointing to hijack.mdb, quotes with an equals sign and a trailing blank, a leading blank,
    // and bytes that are not UTF-8.
    for (const std::string& name : {std::string("semi;colon"), "x;Data Source=" + root + "/hijack.mdb;y",
                                    std::string("quote\"d 'and' = blanks "), std::string(" lead"),
                                    std::string("bad\xff\xfe")}) {
        // The name is a folder, as the data folder is; the file goes inside.
        const std::filesystem::path folder = dir.path() / name;
        std::filesystem::create_directories(folder);
        const std::string file = (folder / "t.mdb").string();
        TDBConnection c;
        c.SetTarget({AnsiString(JetProviderName), file});
        c.CreateNew();
        c.Close();
        c.Open();
        EXPECT_EQ(c.DataSource(), file);
        c.Close();
        std::vector<std::string> made;
        // Lists the files at any depth below the root, so a file made under a wrong name or in a
        // wrong folder shows up as well.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path()))
            if (entry.is_regular_file())
                made.push_back(entry.path().string());
        EXPECT_EQ(made, std::vector<std::string>{file}) << name;
        // The name with slashes in it makes a chain of folders. Removing its first part clears the
        // whole chain, so that the next round starts with an empty root.
        std::filesystem::remove_all(dir.path() / std::filesystem::path(name).begin()->string());
    }
    TDBConnection c;
    // SetTarget checks its arguments itself: another provider or an empty path throws at once,
    // before any open.
    EXPECT_THROW(c.SetTarget({"Microsoft.ACE.OLEDB.12.0", root + "/a.mdb"}), EDatabaseError);
    EXPECT_THROW(c.SetTarget({AnsiString(JetProviderName), ""}), EDatabaseError);
}

TEST(DBConnection, OneStatementAtATimeAndDoubleQuotesAreValues)
{
    Db db;
    TDBConnection c;
    c.ConnectionString = db.cs;
    c.CreateNew();
    int affected = 0;
    c.ExecuteSchema("CREATE TABLE T (Name VARCHAR(10), N INTEGER)");
    c.Execute("INSERT INTO T(Name,N) VALUES(\"Name\",1);", affected);
    c.Execute("INSERT INTO T(Name,N) VALUES(\"other\",2);", affected);
    // The count is that of the last statement alone, not the sum of both inserts.
    EXPECT_EQ(affected, 1);
    // The pair is refused as a whole. Had its first half run, the row with N = 1 would be gone and
    // the next delete would count 0 instead of 1.
    EXPECT_THROW(c.Execute("DELETE FROM T WHERE N = 1; DELETE FROM T;", affected), EDatabaseError);
    // "Name" is the text, not the column: only the first row matches.
    c.Execute("DELETE FROM T WHERE Name = \"Name\";", affected);
    EXPECT_EQ(affected, 1);
    auto rows = c.Execute("SELECT * FROM T;", affected);
    ASSERT_FALSE(rows->Eof());
    // Fields are found whatever the case of the name, while an unknown one throws rather than
    // giving an empty value.
    EXPECT_EQ(rows->Fields("name").AsString(), "other");
    EXPECT_EQ(rows->Fields("N").AsInteger(), 2);
    EXPECT_THROW(rows->Fields("Missing"), EDatabaseError);
    rows->MoveNext();
    EXPECT_TRUE(rows->Eof());
}

TEST(DBCatalog, TableWithoutColumnsExistsAndHidesItsStandIn)
{
    Db db;
    {
        TDBCatalog catalog;
        catalog.Create(db.cs);
        auto table = std::make_unique<TDBTable>();
        table->Name = "Empty";
        catalog.Tables()->Append(std::move(table));
        EXPECT_EQ(catalog.Tables()->Items("EMPTY")->Columns()->Count(), 0);
    }
    // The first catalog is gone by now, so this one can know the table only from the file.
    TDBCatalog catalog;
    catalog.SetActiveConnection(db.cs);
    ASSERT_EQ(catalog.Tables()->Count(), 1);
    TDBTable* table = catalog.Tables()->Items(0);
    EXPECT_EQ(table->Type(), "TABLE");
    EXPECT_EQ(table->Columns()->Count(), 0);
    table->Columns()->Append("S", adVarWChar, 12);
    table->Columns()->Append("I", adInteger);
    table->Columns()->Append("D", adDBTimeStamp);
    table->Columns()->Append("B", adBoolean);
    // Neither append may leave a trace: the type 7 is not accepted, and "s" is the same name as
    // "S" because case does not count. The count of four below confirms it.
    EXPECT_THROW(table->Columns()->Append("X", 7), EDatabaseError);
    EXPECT_THROW(table->Columns()->Append("s", adInteger), EDatabaseError);

    // Another catalog reads the columns afresh, which shows that types and sizes were stored and
    // not just remembered by the objects that appended them.
    TDBCatalog again;
    again.SetActiveConnection(db.cs);
    const TDBColumns* columns = again.Tables()->Items("Empty")->Columns();
    ASSERT_EQ(columns->Count(), 4);
    // Only the text column keeps a size; the others report 0.
    const std::tuple<const char*, int, int> expected[] = {
        {"S", adVarWChar, 12}, {"I", adInteger, 0}, {"D", adDBTimeStamp, 0}, {"B", adBoolean, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(columns->Items(i).Name, std::get<0>(expected[i]));
        EXPECT_EQ(columns->Items(i).Type, std::get<1>(expected[i]));
        EXPECT_EQ(columns->Items(i).DefinedSize, std::get<2>(expected[i]));
    }
}

}  // namespace
