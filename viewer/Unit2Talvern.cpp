#include "viewer/Unit2Talvern.h"

#include "platform/desktop.h"
#include "platform/errorreporter.h"
#include "viewer/screenshotpicture.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWindow>
#include <algorithm>
#include <exception>
#include <utility>

namespace viewer {

TForm2::TForm2(std::shared_ptr<platform::DiscFiles> files, PictureSource source,
               platform::ErrorReporter& reporter, QWidget* parent)
    : QDialog(parent), files_(std::move(files)), source_(std::move(source)), reporter_(reporter)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Screenshot"));
    // Application-modal however it is shown: the main window takes no input while it is open.
    setModal(true);
    // Closing it hands the focus back to the main window, which then runs its activation.
    setProperty(platform::kReturnActivatesProperty, true);

    // The picture scrolls only when it is larger than the screen; otherwise the window is
    // exactly the picture and no scroll bar shows. No layout: a layout would give the window
    // the scroll area's minimum size, larger than a small picture.
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("ScrollBox"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(false); // the picture keeps its own size, whatever the window
    scroll_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    image1_ = new ScreenshotPicture;
    scroll_->setWidget(image1_);
    resize(ScreenshotPicture::kEmptySize);

    // Where the focus goes while the window is open: to nothing means to another application.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* now) {
        if (!now)
            focusLeftProgram_ = true;
        else if (now != windowHandle())
            focusLeftProgram_ = false;
    });
}

void TForm2::setVisible(bool visible)
{
    // Each window opens at the corner, wherever an earlier one was left. Placed before showing,
    // Qt places the frame, not the client area: with a window manager the caption bar is on the
    // screen too, without one the picture starts at the corner. The explicit place also keeps
    // the dialog from centring itself over the main window.
    if (visible && !isVisible()) move(0, 0);
    QDialog::setVisible(visible);
}

bool TForm2::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::WindowActivate:
        // The error box takes the focus and gives it back when it closes; that return is no
        // new activation, and loading again would only report the same failure once more.
        // Nor is coming back from another application: the window keeps what it shows. The
        // first activation always loads, whatever the desktop did with the focus before.
        if (reporting_ || returnFromReport_)
            returnFromReport_ = false;
        else if (!activatedOnce_ || !focusLeftProgram_)
            FormActivate();
        activatedOnce_ = true;
        focusLeftProgram_ = false;
        break;
    case QEvent::WindowDeactivate:
        returnFromReport_ = reporting_;
        break;
    default:
        break;
    }
    return QDialog::event(event);
}

void TForm2::resizeEvent(QResizeEvent* event)
{
    scroll_->setGeometry(rect());
    QDialog::resizeEvent(event);
}

void TForm2::FormActivate()
{
    // The disc may have changed, or gone, since the click: a picture no longer there is
    // told as the catalogue tells a missing file.
    worker_.Ask(0, [this, files = files_, path = source_()](platform::DiscWorker::Reply& reply) {
        QString failure;
        QImage picture;
        try {
            const catalogue::ResolvedDiscPath file = files->Resolve(path);
            if (!files->FilePath(file))
                failure = QStringLiteral("File not found");
            else
                picture = platform::LoadFullPicture(*files, file, path);
        } catch (const catalogue::Abandoned&) {
            return; // the window was activated again, or closed for good
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
        reply.Answer([this, picture, failure] { Loaded(picture, failure); });
    });
}

void TForm2::Loaded(QImage picture, const QString& failure)
{
    // The window first, the picture after, so that the scroll area lays the picture out once,
    // in the window's new size.
    FitTo(picture.isNull() ? image1_->size() : picture.size());
    if (!picture.isNull()) {
        image1_->SetPicture(std::move(picture));
        // The scroll area shows or hides its bars when the layout request that the picture's
        // new size posts to its viewport arrives; settle it now, so that the window is whole
        // when the picture shows.
        QCoreApplication::sendPostedEvents(scroll_->viewport(), QEvent::LayoutRequest);
    }
    // Sized before the message shows, so that the box stands over the window as it will stay.
    if (!failure.isEmpty()) Report(failure);
}

void TForm2::Report(const QString& message)
{
    const QPointer<TForm2> alive(this);
    reporting_ = true;
    reporter_.Report(message);
    if (alive) reporting_ = false;
}

void TForm2::FitTo(QSize picture)
{
    const QScreen* const where = screen();
    if (!where) {
        Resize(picture);
        return;
    }
    // What the screen leaves for the client area once the frame is drawn around it. The frame
    // is known once the window is shown, which it is at activation.
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    const QSize room = where->availableGeometry().size().shrunkBy(frame);

    // A picture that does not fit scrolls; a scroll bar along one side takes room from the
    // other, which may then need its own bar too.
    const int barWidth = scroll_->verticalScrollBar()->sizeHint().width();
    const int barHeight = scroll_->horizontalScrollBar()->sizeHint().height();
    bool across = picture.width() > room.width();
    bool down = picture.height() > room.height();
    if (across && !down) down = picture.height() + barHeight > room.height();
    if (down && !across) across = picture.width() + barWidth > room.width();
    Resize({std::min(picture.width() + (down ? barWidth : 0), room.width()),
            std::min(picture.height() + (across ? barHeight : 0), room.height())});
}

void TForm2::Resize(QSize client)
{
    resize(client);
    // A shown window hears of its new size only when the platform confirms it; the scroll
    // area follows now, so that what comes next is laid out in the new size.
    scroll_->setGeometry(QRect(QPoint(0, 0), client));
}

void TForm2::keyPressEvent(QKeyEvent* event)
{
    // Escape closes it, as a picture viewer's window is expected to; it also is the only way
    // to close it where no window manager draws a close button. Every other key is left alone:
    // not handed to QDialog, which would take Enter for a default button and Escape only
    // without modifiers.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace viewer
