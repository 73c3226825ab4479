#pragma once
// TFormLindora: the program's one window. It creates the data module, then
// the configuration frame that fills it; it frees the frame before the data
// module.

#include "platform/widgets/Forms.h"

#include <memory>

class TAfterFirstPaint;
class TFrameConfigTv;
class TStoreFollower;
struct TFirstStartNeeds;

// Whole: every stored list is read and every tab made before the window shows.
// ShownFirst (the program's own start): what the first paint does not show, a
// long stored channel list and the tabs behind the one in front, waits until
// right after that paint, or until the first input or store step if that
// comes sooner.
enum class TWindowStart { Whole, ShownFirst };

class TFormLindora : public TForm {
    Q_OBJECT

public:
    // Raises the data module's error (EDatabaseError) when stored values
    // cannot be read; nothing is left behind then. Stored lists that could
    // not be read at all (a locked or damaged file) are told about once, by
    // the application's error handler, after the window is first shown.
    // With ShownFirst, stored values of a long channel list that do
    // not convert are told by the handler after the first paint; the message
    // loop then ends with 1 and nothing was stored.
    explicit TFormLindora(TComponent* AOwner, TWindowStart Start = TWindowStart::Whole);
    ~TFormLindora() override;

    TFrameConfigTv* ConfigFrame = nullptr;
    // Keeps the lists in step with changes other programs make to the file.
    TStoreFollower* StoreFollower() const { return follower_.get(); }

private:
    void buildForm();
    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormDestroy(TObject* Sender);
    // Does what the start left for after the first paint.
    void AfterFirstPaint();
    // Reads the stored channels the start left for after the first paint.
    void LoadLongList();
    // Tells once that stored lists could not be read.
    void NoticeLoadError();
    // The window's size and split from the last run, and back at closing.
    void RestoreSettings();
    void SaveSettings() const;
    // What the lists lack at the default size, for the first start's size.
    TFirstStartNeeds FirstStartNeeds() const;

    TWindowStart start_;
    bool loadNoticeShown_ = false;
    // Only a window the user has seen has a size worth keeping.
    bool shown_ = false;
    std::unique_ptr<TStoreFollower> follower_;
    std::unique_ptr<TAfterFirstPaint> afterPaint_;
};
