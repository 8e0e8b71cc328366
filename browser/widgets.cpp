#include "browser/widgets.h"

#include "browser/artwork.h"

#include <QMouseEvent>
#include <QPainter>
#include <utility>

namespace browser {

ClickableControl::ClickableControl(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void ClickableControl::mousePressEvent(QMouseEvent* event)
{
    pressedInside_ = event->button() == Qt::LeftButton;
}

void ClickableControl::mouseReleaseEvent(QMouseEvent* event)
{
    // A release ends the press, whatever it is.
    const bool click = pressedInside_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    pressedInside_ = false;
    if (click) emit clicked();
}

void ClickableControl::mouseMoveEvent(QMouseEvent*)
{
    emit moved();
}

ClickLabel::ClickLabel(QWidget* parent) : ClickableControl(parent) {}

void ClickLabel::setText(const QString& text)
{
    const QString old = std::exchange(text_, text);
    update();
    if (!QAccessible::isActive()) return;
    // A control named by its caption is renamed; a text's reader hears the text changed. Qt's
    // bridge to the screen reader casts a text change to the event class that carries the old
    // and new text, and would read a plain event past its end.
    if (Accessible().name.isEmpty()) {
        QAccessibleEvent renamed(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&renamed);
    } else {
        QAccessibleTextUpdateEvent changed(this, 0, old, text);
        QAccessible::updateAccessibility(&changed);
    }
}

void ClickLabel::setAlignment(Qt::Alignment alignment)
{
    alignment_ = alignment;
    update();
}

void ClickLabel::setWordWrap(bool on)
{
    wordWrap_ = on;
    update();
}

int ClickLabel::Flags() const
{
    return int(alignment_) | (wordWrap_ ? Qt::TextWordWrap : 0);
}

int ClickLabel::heightForWidth(int width) const
{
    return QFontMetrics(font())
        .boundingRect(QRect(0, 0, width, QWIDGETSIZE_MAX), Flags(), text_)
        .height();
}

void ClickLabel::SetAutoSize(bool on, int maxWidth)
{
    autoSize_ = on;
    maxWidth_ = maxWidth;
    if (autoSize_) FitToCaption();
}

void ClickLabel::SetCaption(const QString& text)
{
    if (text == text_) return;
    setText(text);
    if (autoSize_) FitToCaption();
}

void ClickLabel::FitToCaption()
{
    if (wordWrap_) {
        resize(width(), std::max(QFontMetrics(font()).height(), heightForWidth(width())));
        return;
    }
    const QFontMetrics metrics(font());
    const QString measured = text_.isEmpty() ? QStringLiteral(" ") : text_;
    resize(std::min(metrics.horizontalAdvance(measured), maxWidth_), height());
}

void ClickLabel::SetFontColour(const QColor& colour)
{
    if (colour_ == colour) return;
    colour_ = colour;
    update();
}

QColor ClickLabel::FontColour() const
{
    return colour_.isValid() ? colour_ : palette().color(QPalette::WindowText);
}

void ClickLabel::SetBold(bool bold, bool underline)
{
    QFont f = font();
    if (f.bold() == bold && f.underline() == underline) return;
    const bool wasUnderlined = f.underline();
    f.setBold(bold);
    f.setUnderline(underline);
    setFont(f);
    if (wasUnderlined != underline && Accessible().checked && QAccessible::isActive()) {
        QAccessible::State state;
        state.checked = true;
        QAccessibleStateChangeEvent changed(this, state);
        QAccessible::updateAccessibility(&changed);
    }
    if (autoSize_) FitToCaption();
    update();
}

void ClickLabel::paintEvent(QPaintEvent*)
{
    if (text_.isEmpty()) return;
    QPainter p(this);
    p.setPen(FontColour());
    p.drawText(rect(), Flags(), text_); // what passes the edge is cut off
}

void ClickLabel::mousePressEvent(QMouseEvent* event)
{
    ClickableControl::mousePressEvent(event);
    emit pressed(event->button());
}

void ClickLabel::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) emit doubleClicked();
    // The second press of a double click still counts as a press (a section press is any
    // press), but not as the start of another click.
    emit pressed(event->button());
}

QSizeF PhotoShownSize(QSizeF full, QSizeF box, bool stretch, bool proportional)
{
    if (stretch && !proportional) return box;
    if (proportional) {
        const qreal fit = std::min(box.width() / full.width(), box.height() / full.height());
        if (stretch || fit < 1) return full * fit;
    }
    return full;
}

PictureBox::PictureBox(QWidget* parent) : ClickableControl(parent) {}

void PictureBox::SetArtwork(const QString& svgResource, QRect band)
{
    artwork_ = svgResource;
    artworkBand_ = band;
    artworkImage_ = QImage();
    picture_ = QPixmap();
    update();
}

void PictureBox::SetPicture(const QPixmap& picture)
{
    artwork_.clear();
    picture_ = picture;
    photo_ = false;
    artworkImage_ = QImage();
    update();
}

void PictureBox::SetPhoto(const QPixmap& photo, QSize full, bool stretch, bool proportional)
{
    SetPicture(photo);
    photo_ = true;
    photoFull_ = full;
    stretch_ = stretch;
    proportional_ = proportional;
}

void PictureBox::Clear()
{
    SetPicture(QPixmap());
}

void PictureBox::paintEvent(QPaintEvent*)
{
    if (!artwork_.isEmpty()) {
        // Drawn as the cache holds it: turning it into a pixmap would only copy it.
        const qreal scale = devicePixelRatioF();
        const QRect band = artworkBand_.isEmpty() ? rect() : artworkBand_;
        if (artworkImage_.isNull() || artworkImage_.devicePixelRatio() != scale ||
            artworkImage_.deviceIndependentSize().toSize() != band.size())
            artworkImage_ = artwork::Get(artwork_, size(), scale, artworkBand_);
        QPainter(this).drawImage(band.topLeft(), artworkImage_);
    } else if (photo_ && !picture_.isNull()) {
        const QSizeF box = size();
        const QSizeF shown = PhotoShownSize(photoFull_, box, stretch_, proportional_);
        QPainter p(this);
        if (picture_.size() == shown.toSize()) {
            // Scaled on the decoder's thread: a plain copy to the screen.
            p.drawPixmap(
                QPoint((width() - picture_.width()) / 2, (height() - picture_.height()) / 2),
                picture_);
            return;
        }
        const QRectF target(
            QPointF((box.width() - shown.width()) / 2, (box.height() - shown.height()) / 2), shown);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawPixmap(target, picture_, QRectF(picture_.rect()));
    } else if (!picture_.isNull()) {
        QPainter(this).drawPixmap(0, 0, picture_);
    }
}

void PictureBox::mousePressEvent(QMouseEvent* event)
{
    if (!clickable_) {
        event->ignore();
        return;
    }
    ClickableControl::mousePressEvent(event);
}

void PictureBox::mouseMoveEvent(QMouseEvent* event)
{
    ClickableControl::mouseMoveEvent(event);
    event->ignore();
}

ShapeBox::ShapeBox(QWidget* parent, const QColor& fill, const QColor& pen, int penWidth)
    : QWidget(parent), fill_(fill), pen_(pen), penWidth_(penWidth)
{
    // The mouse over a frame is over the frame, not over the background picture beneath: a
    // section's hover highlight stays there. Its presses pass up to the panel, which drags
    // nothing.
}

void ShapeBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), pen_);
    p.fillRect(rect().adjusted(penWidth_, penWidth_, -penWidth_, -penWidth_), fill_);
}

} // namespace browser
