#pragma once
// TFormLindora: the program's one window. It creates the data module, then
// the configuration frame that fills it; it frees the frame before the data
// module.

#include "platform/widgets/Forms.h"

#include <memory>

class TFrameConfigTv;
class TStoreFollower;

class TFormLindora : public TForm {
    Q_OBJECT

public:
    // Raises the data module's error (EDatabaseError) when stored values
    // cannot be read; nothing is left behind then. Stored lists that could
    // not be read at all (a locked or damaged file) are told about once, by
    // the application's error handler, after the window is first shown.
    explicit TFormLindora(TComponent* AOwner);
    ~TFormLindora() override;

    TFrameConfigTv* ConfigFrame = nullptr;
    // Keeps the lists in step with changes other programs make to the file.
    TStoreFollower* StoreFollower() const { return follower_.get(); }

private:
    void buildForm();
    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormDestroy(TObject* Sender);
    // The window's size and split from the last run, and back at closing.
    void RestoreSettings();
    void SaveSettings() const;

    bool loadNoticeShown_ = false;
    // Only a window the user has seen has a size worth keeping.
    bool shown_ = false;
    std::unique_ptr<TStoreFollower> follower_;
};
