// A list box counts trailing empty rows without storing them; every change
// must still leave exactly the rows a plain string list would hold.

#include "platform/widgets/ListBox.h"

#include "platform/core/Exceptions.h"
#include "platform/core/StringList.h"

#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// Compares a list box's rows with a TStringList that receives the same changes.
class ListBoxRows : public ::testing::Test {
protected:
    void SetUp() override { widgettest::ensureApplication(); }

    // Rows, objects, searches and text equal the reference's.
    static void expectSame(const TListBoxStrings& Rows, const TStringList& Reference, const std::string& Step)
    {
        // Equal counts come first, since the loop below reads both lists by the reference's
        // indexes.
        ASSERT_EQ(Rows.Count(), Reference.Count()) << Step;
        for (int i = 0; i < Reference.Count(); ++i) {
            ASSERT_EQ(Rows.Strings(i), Reference.Strings(i)) << Step << ", row " << i;
            ASSERT_EQ(Rows.Objects(i), Reference.Objects(i)) << Step << ", row " << i;
        }
        // The empty text matters most: its first match may be a row that is only counted, not
        // stored.
        for (const char* text : {"", "x", "y"})
            ASSERT_EQ(Rows.IndexOf(text), Reference.IndexOf(text)) << Step << ", text \"" << text << '"';
        ASSERT_EQ(Rows.IndexOfObject(nullptr), Reference.IndexOfObject(nullptr)) << Step;
        ASSERT_EQ(Rows.Text(), Reference.Text()) << Step;
        // One past the end must throw even when the last rows are only counted.
        EXPECT_THROW(Rows.Strings(Reference.Count()), EListError) << Step;
        EXPECT_THROW(Rows.Strings(-1), EListError) << Step;
    }
};

TEST_F(ListBoxRows, EveryChangeLeavesTheRowsAPlainListHolds)
{
    TListBox box(nullptr);
    TListBoxStrings& rows = *box.Items();
    TStringList reference;
    TStringList object;  // any object will do as a row's object
    // A fixed seed gives the same sequence on every run, so a failing step number can be
    // reproduced.
    std::mt19937 random(1215);
    // The empty text is listed twice, so half of the picks are blank and runs of empty rows at the
    // end come up often.
    const char* texts[] = {"", "", "x", "y"};
    for (int step = 0; step < 3000; ++step) {
        const int count = reference.Count();
        // An empty list gives 0, which is no valid row; the cases that use it therefore skip the
        // step when count is 0.
        const int at = count > 0 ? static_cast<int>(random() % static_cast<unsigned>(count)) : 0;
        const char* text = texts[random() % 4];
        TObject* obj = random() % 3 == 0 ? &object : nullptr;
        std::string what;
        // Above 200 rows the draw also includes 8, a second delete case, which slows the growth.
        switch (random() % (count > 200 ? 9 : 8)) {
        case 0:
            what = "add";
            rows.AddObject(text, obj);
            reference.AddObject(text, obj);
            break;
        case 1: {
            // 0 to 5 rows, so adding none is tried too.
            const int blank = static_cast<int>(random() % 6);
            what = "add " + std::to_string(blank) + " blank";
            rows.AddBlank(blank);
            for (int i = 0; i < blank; ++i)
                reference.Add("");
            break;
        }
        case 2: {
            // count + 1 choices, because inserting just behind the last row is allowed.
            const int where = static_cast<int>(random() % static_cast<unsigned>(count + 1));
            what = "insert at " + std::to_string(where);
            rows.Insert(where, text);
            reference.Insert(where, text);
            break;
        }
        case 3:
        case 8:
            if (count == 0)
                continue;
            what = "delete " + std::to_string(at);
            rows.Delete(at);
            reference.Delete(at);
            break;
        case 4:
            if (count == 0)
                continue;
            what = "set text of " + std::to_string(at);
            rows.SetStrings(at, text);
            reference.SetStrings(at, text);
            break;
        case 5:
            if (count == 0)
                continue;
            what = "set object of " + std::to_string(at);
            rows.SetObjects(at, obj);
            reference.SetObjects(at, obj);
            break;
        case 6:
            // Only one in twenty of these picks clears the list; otherwise it would seldom grow
            // long.
            if (random() % 20 != 0)
                continue;
            what = "clear";
            rows.Clear();
            reference.Clear();
            break;
        default:
            what = "add 50 blank";
            // A large block makes a long counted tail for later inserts, deletes and edits to land
            // in.
            rows.AddBlank(50);
            for (int i = 0; i < 50; ++i)
                reference.Add("");
            break;
        }
        expectSame(rows, reference, "step " + std::to_string(step) + ": " + what);
        // A failed ASSERT leaves only expectSame, so the loop has to be stopped here.
        if (HasFatalFailure())
            return;
    }
    // Count is the first invalid index for Delete, while Insert still accepts it and fails from
    // count + 1.
    EXPECT_THROW(rows.Delete(reference.Count()), EListError);
    EXPECT_THROW(rows.Insert(reference.Count() + 1, "x"), EListError);
    EXPECT_EQ(box.Count(), reference.Count());
}

}  // namespace
