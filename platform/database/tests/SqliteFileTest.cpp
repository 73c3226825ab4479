// Plain files of our own layout: values come back as they were bound, and a
// file that cannot be used says why without raising.
#include "platform/database/SqliteFile.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using testsupport::TempDir;
using TStep = TSqliteStatement::TStep;

std::string in(const TempDir& Dir, const char* Name) { return (Dir.path() / Name).string(); }

TEST(SqliteFile, BoundValuesReadBackByPosition)
{
    TempDir dir;
    TSqliteFile file;
    ASSERT_TRUE(file.Open(in(dir, "own.sqlite"), TSqliteFile::TOpenMode::ReadWriteCreate));
    ASSERT_TRUE(file.Execute("CREATE TABLE t(k TEXT, b BLOB, i INTEGER, r REAL);"));
    // Bytes that are no valid text in any code page, and an empty value, which must not come back as NULL.
    const std::string bytes("\x82\xa0\0\xff", 4);
    {
        TSqliteStatement insert(file, "INSERT INTO t VALUES (?1, ?2, ?3, ?4);");
        ASSERT_TRUE(insert);
        for (const std::string& b : {bytes, std::string()}) {
            insert.BindText(1, "key");
            insert.BindBlob(2, b);
            insert.BindInteger(3, -2147483647 - 1);
            insert.BindReal(4, 45000.25);
            EXPECT_TRUE(insert.Run());
        }
    }
    TSqliteStatement select(file, "SELECT b, i, r, typeof(b) = 'blob' FROM t WHERE k = ?1 ORDER BY rowid;");
    ASSERT_TRUE(select);
    select.BindText(1, "key");
    for (const std::string& b : {bytes, std::string()}) {
        ASSERT_EQ(select.Step(), TStep::Row);
        EXPECT_EQ(select.ColumnBytes(0), b);
        EXPECT_EQ(select.ColumnInt32(1), -2147483647 - 1);
        EXPECT_EQ(select.ColumnReal(2), 45000.25);
        EXPECT_EQ(select.ColumnInt32(3), 1);
    }
    EXPECT_EQ(select.Step(), TStep::Done);
}

TEST(SqliteFile, FailuresAreAnsweredWithSqlitesWords)
{
    TempDir dir;
    TSqliteFile file;
    EXPECT_FALSE(file.Open(in(dir, "missing.sqlite"), TSqliteFile::TOpenMode::ReadWrite));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.LastError(), "unable to open database file");

    ASSERT_TRUE(file.Open(in(dir, "own.sqlite"), TSqliteFile::TOpenMode::ReadWriteCreate));
    EXPECT_EQ(file.LastError(), "not an error");
    TSqliteStatement bad(file, "SELECT a FROM nowhere;");
    EXPECT_FALSE(bad);
    EXPECT_EQ(file.LastError(), "no such table: nowhere");
    EXPECT_FALSE(file.Execute("CREATE TABLE t(a); CREATE TABLE t(a);"));
    EXPECT_EQ(file.LastError(), "table t already exists");
    TSqliteStatement twice(file, "INSERT INTO t VALUES (1);");
    EXPECT_TRUE(twice.Run());
    TSqliteStatement unique(file, "CREATE UNIQUE INDEX u ON t(a);");
    ASSERT_TRUE(unique.Run());
    EXPECT_FALSE(twice.Run());
    file.Close();
    EXPECT_EQ(file.LastError(), "");

    // Somebody else's file: it opens (SQLite reads lazily) but nothing runs on it.
    {
        std::ofstream(in(dir, "other.txt")) << "not a database, and never to be made one\n";
    }
    ASSERT_TRUE(file.Open(in(dir, "other.txt"), TSqliteFile::TOpenMode::ReadWrite));
    EXPECT_FALSE(file.Execute("PRAGMA user_version;"));
    EXPECT_EQ(file.LastError(), "file is not a database");
}

}  // namespace
