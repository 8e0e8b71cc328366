#pragma once
// TForm2: the screenshot window, which shows an item's full-size picture at its own size.

#include "platform/discworker.h"

#include <QDialog>
#include <QImage>
#include <functional>
#include <memory>
#include <string>

class QScrollArea;

namespace platform {
class DiscFiles;
class ErrorReporter;
} // namespace platform

namespace viewer {

class ScreenshotPicture;

// A modal dialog: exec() shows it with its frame at the screen's top-left corner and returns
// once it is closed. It loads its picture at each activation, not when it is made, on a thread
// of its own: the window shows at once, and takes its picture's size once the picture is in.
class TForm2 : public QDialog
{
    Q_OBJECT
public:
    // The full-size picture's disc path as it stands when the window is activated: the main
    // window's FullPicturePath.
    using PictureSource = std::function<std::string()>;

    // A window that loads the picture `source` names from `files` at each activation and tells
    // `reporter` when it cannot. With the main window as `parent`, the window manager keeps it
    // above the main window.
    TForm2(std::shared_ptr<platform::DiscFiles> files, PictureSource source,
           platform::ErrorReporter& reporter, QWidget* parent = nullptr);

    // True until its first activation's picture, or the failure to get it, is in, and from each
    // later activation until its own is.
    bool Loading() const { return !activatedOnce_ || worker_.Busy(); }

    void setVisible(bool visible) override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Asks for the picture the source names. Runs at each activation; the picture, once in,
    // fits the window to it (Loaded), and a load that fails keeps the previous picture (none, in
    // a new window) and is reported.
    void FormActivate();
    void Loaded(QImage picture, const QString& failure);
    // Fits the client area to a picture of that size, or to the screen's room when larger.
    void FitTo(QSize picture);
    void Resize(QSize client);
    void Report(const QString& message);

    std::shared_ptr<platform::DiscFiles> files_;
    PictureSource source_;
    platform::ErrorReporter& reporter_;
    platform::DiscWorker worker_; // never waits for a read the kernel holds
    QScrollArea* scroll_ = nullptr;
    ScreenshotPicture* image1_ = nullptr;
    bool reporting_ = false;
    bool returnFromReport_ = false;
    bool activatedOnce_ = false;
    bool focusLeftProgram_ = false; // the focus went to another application since
};

} // namespace viewer
