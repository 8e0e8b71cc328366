#pragma once
// TForm1: the main window. It owns the controls and the shared state, runs the activation and
// the item list, and hands the sections and the item details to helpers of its own. Handlers
// keep the names of the events they serve; families of controls (the 25 list slots, the 7
// sections, the 4 sub-items) are served slot by slot.

#include "browser/mainlayout.h"
#include "catalogue/catalogue.h"
#include "listmodel/listgrid.h"
#include "platform/discworker.h"
#include "platform/errorreporter.h"

#include <QPoint>
#include <QStringList>
#include <QWidget>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

class QTimer;
class QWindow;

namespace platform {
class DiscFiles;
class Opener;
} // namespace platform

namespace browser {

class ItemDetails;
class ItemList;
class Navigation;

// Which section and category the window shows.
struct Selection
{
    int section = 1;  // 1..7
    int category = 1; // 1..19
};

class TForm1 : public QWidget
{
    Q_OBJECT
public:
    // Works on the disc in the folder `discRoot`; failures go to `reporter`, folders and web
    // addresses to `opener`.
    TForm1(std::filesystem::path discRoot, platform::ErrorReporter& reporter,
           platform::Opener& opener, QWidget* parent = nullptr);
    // Works on `disc`: the catalogue and the items' files alike come from it.
    TForm1(std::shared_ptr<platform::DiscFiles> disc, platform::ErrorReporter& reporter,
           platform::Opener& opener, QWidget* parent = nullptr);
    ~TForm1() override;

    const MainControls& Controls() const { return c_; }
    ItemDetails& Details() { return *details_; }
    // The disc the window reads: the catalogue and the items' files alike.
    platform::DiscFiles& Files() { return *files_; }
    const std::shared_ptr<platform::DiscFiles>& SharedFiles() const { return files_; }

    // The window's state, as its parts hold it.
    int CurrentSection() const { return selection_.section; }
    int CurrentCategory() const { return selection_.category; }
    int SelectedSlot() const;
    const QString& FullPicturePath() const;

    // The activation sequence: reload the catalogue, section 1, category 1. The catalogue is
    // read on the disc worker, while the list says so; the rest follows once it is in.
    void FormActivate();
    // Shows the window once its first activation has read the catalogue, so that its first
    // frame shows the list, or after `atLatest`, whichever comes first: a slow disc never keeps
    // it from the screen.
    void Open(std::chrono::milliseconds atLatest = std::chrono::milliseconds(150));
    // The disc is still being looked for: the window says so once that takes a while, and its
    // first activation waits for DiscFound().
    void LookingForDisc();
    // Off the screen, and not to come back by Open(), while the user is asked for the disc.
    void StepAside();
    void DiscFound();
    // True while anything asked of the disc is unanswered (the catalogue, a picture, a folder
    // to open), or what the answer to the start's first activation found wrong is still to be
    // told over the shown window.
    bool ReadingDisc() const { return worker_.Busy() || reports_.Releasing(); }
    // A press (any mouse button) on section 1..7: Menu1MouseDown … Menu7MouseDown; it selects
    // the section's category and clicks its first sub-item.
    void MenuMouseDown(int section);
    // A click on sub-item 1..4 of the current section: ppunkt1Click … ppunkt4Click.
    void ppunktClick(int subItem);

    // The frame.
    void Image4Click();
    void Image5Click();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // Tells the user of failures through the window's reporter; while the first activation
    // runs, before the window is on the screen, it holds them until the window is there, so
    // that no box stands alone on an empty screen.
    class HeldReports : public platform::ErrorReporter
    {
    public:
        explicit HeldReports(platform::ErrorReporter& target) : target_(target) {}
        void Hold() { holding_ = true; }
        // Tells what was held once the event loop runs again, the window then shown.
        void Release(QObject* context);
        // True from a Release() that has something to tell until it is told.
        bool Releasing() const { return releasing_; }
        void Report(const QString& message) override;

    private:
        platform::ErrorReporter& target_;
        bool holding_ = false;
        bool releasing_ = false;
        QStringList held_;
    };

    // Names and roles for screen readers.
    void SetUpAccessibility();
    // The keys that reach what the mouse reaches (browser/shortcuts.h).
    void SetUpShortcuts();
    // Clicks sub-item `number` (1..4) when it has a caption, as the keyboard and readers do.
    void PressSubItem(int number);
    // Runs a handler; what it throws goes to the error reporter and ends only that handler.
    void Guard(const std::function<void()>& handler);
    void ShowSelectedItem();
    // The rest of the activation, once its catalogue is read.
    void CatalogueRead(catalogue::Catalogue::Reading reading);
    void ShowReadingNotice(const QString& text);
    void ApplyLayout(bool wide);
    void OpenDiscFolder(std::string_view windowsPath);
    void FocusReturned(QWindow* now);
    bool DragEvent(QEvent* event);

    // Shared with the loads under way on the worker, which read it apart from its tables.
    std::shared_ptr<catalogue::Catalogue> catalogue_;
    std::shared_ptr<platform::DiscFiles> files_; // shared with the catalogue
    HeldReports reports_;
    // Everything the window asks of the disc. Made before the parts that ask it, and so gone
    // after them; it never waits for a question the kernel holds.
    platform::DiscWorker worker_;
    platform::Opener& opener_;
    MainControls c_;
    // Which section and category the window shows: written here only, as the sections and
    // sub-items are pressed and at each activation. The list holds the chosen slot and its
    // rows, the details the picture on show.
    Selection selection_;
    std::unique_ptr<ItemList> list_;
    std::unique_ptr<ItemDetails> details_;
    std::unique_ptr<Navigation> navigation_;
    bool shownOnce_ = false;
    bool activatedOnce_ = false;
    bool waitingForDisc_ = false;
    bool showWhenRead_ = false; // Open() shows the window when the first catalogue is in
    // The notice shows only for a search or a read that takes longer than this.
    static constexpr std::chrono::milliseconds kReadingNoticeDelay{500};
    QTimer* readingNotice_ = nullptr;
    bool returnActivates_ = false; // the focus was last in a window whose closing activates

    bool dragging_ = false;
    QPoint dragOffset_;
};

} // namespace browser
