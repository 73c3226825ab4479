// The statement texts of a list's table, in the database's dialect.
#include "DbTestSupport.h"

#include "db/DBListStatements.h"

using namespace dbtest;

namespace {

TEST(DBListStatements, Texts)
{
    // The list is a temporary that is gone after this line, so the statements object has to carry
    // the table name and fields without it.
    const TDBListStatements areas = TDBTvLocalAreaItems().Statements();
    TDBTvLocalAreaItem area;
    area.AreaStr = "13";
    area.Name = "say \"hi\"";
    // Text goes between double quotes and each quote inside it is doubled, so say "hi" becomes
    // "say ""hi""".
    EXPECT_EQ(areas.InsertSQL(&area), "INSERT INTO TVLocalArea(AreaStr,Name) VALUES(\"13\",\"say \"\"hi\"\"\");");
    // The guard compares the key field AreaStr alone, so a stored "13" under another name also
    // stops the insert.
    EXPECT_EQ(areas.InsertIfAbsentSQL(&area),
              "INSERT INTO TVLocalArea(AreaStr,Name) SELECT \"13\",\"say \"\"hi\"\"\" WHERE NOT EXISTS "
              "(SELECT 1 FROM TVLocalArea WHERE AreaStr = \"13\");");
    EXPECT_EQ(areas.DeleteAllSQL(), "DELETE FROM TVLocalArea;");
    EXPECT_EQ(areas.SelectAllSQL(), "SELECT * FROM TVLocalArea;");

    const TDBListStatements channels = TDBTvBroadcastItems().Statements();
    TDBTvBroadcastItem c;
    makeChannel(c, "Name", 2, -1);
    c.Enabled = true;
    c.ModeInt = 1;
    c.AreaStr = "a";
    c.UseTvGuide = true;
    // The lowest int is written as a subtraction because 2147483648 does not fit an int literal.
    c.IndexNo = -2147483647 - 1;
    c.GenreName = "g";
    EXPECT_EQ(channels.InsertSQL(&c),
              "INSERT INTO TVChannel(ChannelNo,ChannelEx,Name,Enabled,PageNo,ModeInt,AreaStr,ExtensionIndex,"
              "Extended,ExtendTime,UseTvGuide,UseCsAnalog,UseCsDigital,UseBsDigital,BsAnalog,IndexNo,GenreName) "
              "VALUES(2,-1,\"Name\",1,0,1,\"a\",0,0,0,1,0,0,0,0,-2147483648,\"g\");");
    // Just the three key fields pick the row; the other columns may differ.
    EXPECT_EQ(channels.DeleteSQL(&c), "DELETE FROM TVChannel WHERE ChannelNo = 2 AND ChannelEx = -1 AND Name = \"Name\";");

    // Date-times and automatic keys, on a record class of our own.
    const TDBListStatements stamps("Stamps");
    TStampItem s;
    // An automatic key is left to the database: the 9 appears nowhere in the insert.
    s.Id = 9;
    s.Code = "x";
    s.Stamp = EncodeDateTime(2024, 2, 29, 7, 5, 9);
    EXPECT_EQ(stamps.InsertSQL(&s), "INSERT INTO Stamps(Code,Stamp) VALUES(\"x\",#2024/02/29 07:05:09#);");
    // No key to compare: a plain insert.
    EXPECT_EQ(stamps.InsertIfAbsentSQL(&s), stamps.InsertSQL(&s));
}

}  // namespace
