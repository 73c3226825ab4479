#pragma once
// The window's keys beyond Tab and Shift+Tab: Ctrl+Tab / Ctrl+PageDown show the next tab,
// Ctrl+Shift+Tab / Ctrl+PageUp the previous one (round, as the user's choice of the tab),
// and Ctrl+F puts the focus in the filter box of the list shown.

#include <QObject>

#include <functional>

class QWidget;
class TPageControl;

class TWindowKeys : public QObject {
    Q_OBJECT

public:
    // The filter box of the list shown, or nullptr when none shows.
    using TShownFilter = std::function<QWidget*()>;

    // Keys work anywhere in Window; a child of Window, freed with it.
    TWindowKeys(QWidget* Window, TPageControl* Tabs, TShownFilter ShownFilter);

    // Shows the tab Step visible tabs away from the current one, round.
    void StepTab(int Step);
    // Puts the focus in the shown filter box, its text selected; false when none shows.
    bool FocusFilter();

private:
    TPageControl* tabs_;
    TShownFilter shownFilter_;
};
