// "Render Wallpaper": the still at the wallpaper size, then a new save dialog for it.
#include <QGuiApplication>

#include "app/error_box.h"
#include "config_ui/unit2.h"
#include "config_ui/unit3.h"
#include "engine/engine_state.h"
#include "engine/wallpaper.h"
#include "present/dxtimer_qt.h"
#include "present/frame_image.h"

namespace {

/// The wait cursor for as long as it lives, restored on every way out.
class BusyCursor {
  public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace

void TForm2::RenderWallpaper() {
    {
        BusyCursor busy;
        RenderWallpaperStill(engine_, FrameImage(), state_.WallpaperWidth, state_.WallpaperHeight,
                             state_.WallpaperAspect);
    }
    DXTimer->SetEnabled(false);
    // Owned by the form, so every dialog opened in the run lives as long as the form.
    new TOKRightDlg(
        WallpaperSaveLink{engine_.Settings, state_.WallpaperCounter, engine_.RebuildRequested,
                          state_.OpenSaveDialogs, *DXTimer, FrameImage()},
        this);
}

void TForm2::Button2Click() {
    Guarded([this] { RenderWallpaper(); });
}
