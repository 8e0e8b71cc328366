#pragma once
// TForm2: the screenshot window, which shows an item's full-size picture at its own size.

#include <QDialog>
#include <QImage>
#include <functional>
#include <string>

class QScrollArea;

namespace platform {
class DiscFiles;
class ErrorReporter;
} // namespace platform

namespace viewer {

class ScreenshotPicture;

// A modal dialog: exec() shows it with its frame at the screen's top-left corner and returns
// once it is closed. It loads its picture at each activation, not when it is made.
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
    TForm2(platform::DiscFiles& files, PictureSource source, platform::ErrorReporter& reporter,
           QWidget* parent = nullptr);
    // The picture already decoded, on another thread, for the first activation to show instead
    // of decoding it there again; later activations load as ever.
    void SetPrepared(QImage picture) { prepared_ = std::move(picture); }

    void setVisible(bool visible) override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Loads the picture from the source and fits the window to it. Runs at each activation;
    // a load that fails keeps the previous picture (none, in a new window) and is reported.
    void FormActivate();
    // Fits the client area to a picture of that size, or to the screen's room when larger.
    void FitTo(QSize picture);
    void Resize(QSize client);
    void Report(const QString& message);

    platform::DiscFiles& files_;
    PictureSource source_;
    QImage prepared_;
    platform::ErrorReporter& reporter_;
    QScrollArea* scroll_ = nullptr;
    ScreenshotPicture* image1_ = nullptr;
    bool reporting_ = false;
    bool returnFromReport_ = false;
    bool activatedOnce_ = false;
    bool focusLeftProgram_ = false; // the focus went to another application since
};

} // namespace viewer
