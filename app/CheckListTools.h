#pragma once
// TCheckListTools: the strip beside a station list: "すべて選択" and
// "すべて解除" (which the frame acts on for the shown items) and the count
// "n / m 局を選択" (ticked / shown), which follows the list by itself.

#include "platform/widgets/Control.h"

class TButton;
class TCheckListBox;
class TLabel;

class TCheckListTools : public TControl {
    Q_OBJECT

public:
    // List must outlive the strip's use of it (both belong to one frame).
    TCheckListTools(TComponent* AOwner, TCheckListBox* List);

    TButton* BtnAll;
    TButton* BtnNone;
    TLabel* LabelCount;

    // The count as shown, "n / m 局を選択" (CP932).
    static AnsiString CountText(int Ticked, int Shown);

    TNotifyEvent OnSelectAll;
    TNotifyEvent OnSelectNone;

protected:
    void Resize() override;

private:
    void updateCount();

    TCheckListBox* list_;
};
