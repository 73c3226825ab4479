#include "app/FilterFold.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Prints the texts as UTF-8 when a case fails.
std::string Utf8(const QString& Text)
{
    return Text.toUtf8().toStdString();
}

struct FoldCase {
    const char16_t* Text;
    const char16_t* Folded;
};

std::ostream& operator<<(std::ostream& Out, const FoldCase& Case)
{
    return Out << '"' << Utf8(QString::fromUtf16(Case.Text)) << "\" -> \""
               << Utf8(QString::fromUtf16(Case.Folded)) << '"';
}

class FoldTest : public ::testing::TestWithParam<FoldCase> {};

TEST_P(FoldTest, FoldsToTheExpectedText)
{
    const QString folded = FoldForFilter(QString::fromUtf16(GetParam().Text));
    EXPECT_EQ(Utf8(folded), Utf8(QString::fromUtf16(GetParam().Folded)));
}

INSTANTIATE_TEST_SUITE_P(Width, FoldTest, ::testing::Values(
    FoldCase{u"", u""},
    FoldCase{u"ＮＨＫ", u"nhk"},                 // full-width letters, and case
    FoldCase{u"ＴＢＳ１２３", u"tbs123"},
    FoldCase{u"ａｂｃ", u"abc"},
    FoldCase{u"（株）", u"(株)"},                // full-width brackets
    FoldCase{u"日本\u3000テレビ", u"日本 テレビ"},  // the ideographic space
    FoldCase{u"ＢＳ－ＴＢＳ", u"bs-tbs"}));       // full-width hyphen-minus

INSTANTIATE_TEST_SUITE_P(HalfWidthKana, FoldTest, ::testing::Values(
    FoldCase{u"ｴﾇ", u"エヌ"},
    FoldCase{u"ｶﾞ", u"ガ"},                      // the voiced mark joins its kana
    FoldCase{u"ﾊﾟ", u"パ"},                      // and the semi-voiced mark
    FoldCase{u"ﾊﾞﾊﾟﾋﾞﾋﾟ", u"バパビピ"},
    FoldCase{u"ｳﾞ", u"ヴ"},
    FoldCase{u"ﾜﾞ", u"ヷ"},
    FoldCase{u"ｽｰﾊﾟｰ", u"スーパー"},              // the half-width long vowel mark
    FoldCase{u"ｯｬｭｮｧ", u"ッャュョァ"},             // small kana stay small
    FoldCase{u"ﾃﾚﾋﾞ東京", u"テレビ東京"}));

INSTANTIATE_TEST_SUITE_P(Hiragana, FoldTest, ::testing::Values(
    FoldCase{u"えぬ", u"エヌ"},
    FoldCase{u"か", u"カ"},
    FoldCase{u"がぱ", u"ガパ"},
    FoldCase{u"ゔ", u"ヴ"},
    FoldCase{u"ぁゕゖ", u"ァヵヶ"},
    FoldCase{u"ゝゞ", u"ヽヾ"},                  // iteration marks follow their kana
    FoldCase{u"す\u3099", u"ズ"},                // a combining mark composes first
    FoldCase{u"すーぱー", u"スーパー"},             // ー is shared by both scripts
    FoldCase{u"ひらがな漢字カタカナ", u"ヒラガナ漢字カタカナ"}));

INSTANTIATE_TEST_SUITE_P(SpacingSoundMarks, FoldTest, ::testing::Values(
    FoldCase{u"カ゛", u"ガ"},                     // after a kana, ゛ is the voiced mark
    FoldCase{u"ハ゜", u"パ"},
    FoldCase{u"か゛", u"ガ"},
    FoldCase{u"ｶ゛", u"ガ"}));

INSTANTIATE_TEST_SUITE_P(Case, FoldTest, ::testing::Values(
    FoldCase{u"NHK", u"nhk"},
    FoldCase{u"WOWOW prime", u"wowow prime"},
    FoldCase{u"Ｅ２ｂｙスカパー", u"e2byスカパー"},
    FoldCase{u"ÀÉ", u"àé"}));

struct MatchCase {
    const char16_t* Name;
    const char16_t* Filter;
    bool Matches;
};

std::ostream& operator<<(std::ostream& Out, const MatchCase& Case)
{
    return Out << '"' << Utf8(QString::fromUtf16(Case.Name)) << "\" / \""
               << Utf8(QString::fromUtf16(Case.Filter)) << "\" " << (Case.Matches ? "matches" : "does not match");
}

class MatchTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(MatchTest, MatchesWhenTheFoldedNameContainsTheFoldedFilter)
{
    const MatchCase& c = GetParam();
    EXPECT_EQ(FilterMatches(QString::fromUtf16(c.Name), QString::fromUtf16(c.Filter)), c.Matches);
}

INSTANTIATE_TEST_SUITE_P(Names, MatchTest, ::testing::Values(
    // The three ways a user types "エヌ" all find the same stations.
    MatchCase{u"ＮＨＫエヌ総合", u"ｴﾇ", true},
    MatchCase{u"ＮＨＫエヌ総合", u"えぬ", true},
    MatchCase{u"ＮＨＫエヌ総合", u"エヌ", true},
    MatchCase{u"ｴﾇ放送", u"えぬ", true},
    MatchCase{u"えぬ放送", u"ｴﾇ", true},
    MatchCase{u"ＮＨＫ総合", u"ｴﾇ", false},
    MatchCase{u"ＮＨＫ総合", u"nhk", true},
    MatchCase{u"NHK総合", u"ｎｈｋ", true},
    MatchCase{u"ヴァイオリン", u"ｳﾞｧ", true},
    MatchCase{u"ヴァイオリン", u"ゔぁ", true},
    MatchCase{u"ｳﾞｧｲｵﾘﾝ", u"ヴァ", true},
    MatchCase{u"ヴァイオリン", u"ウ", false},     // ヴ is not ウ
    MatchCase{u"ガイド", u"カ", false},            // nor ガ カ
    MatchCase{u"スーパードラマ", u"すーぱー", true},
    MatchCase{u"スーパードラマ", u"ｽｰﾊﾟｰ", true},
    MatchCase{u"スパドラ", u"すーぱー", false},
    MatchCase{u"テレビ東京", u"東京", true},
    MatchCase{u"テレビ東京", u"大阪", false},
    MatchCase{u"BS日テレ", u"bs", true},
    MatchCase{u"", u"a", false},
    // An empty filter matches every name, the empty one too.
    MatchCase{u"ＮＨＫ総合", u"", true},
    MatchCase{u"", u"", true}));

}  // namespace
