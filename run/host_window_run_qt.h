// The saver drawn into a window that a host such as XScreenSaver owns: the figure stretched over
// the host's window at the frame timer's pace, while the host keeps the screen, the keyboard,
// the pointer and the cursor. SIGTERM and SIGINT end it with exit code 0.
#pragma once

#include <QImage>
#include <QObject>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

struct EngineState;
struct Settings;
class TDIB;
class TDXDraw;
class TCustomDXTimer;
class TDXTimer;
class QTimer;
class XcbPresenter;

/// What a host's command line changes in the stored settings for this run only.
using SettingsForThisRun = std::function<void(Settings&)>;

/// How often the host's window is looked at (size, visibility, existence).
constexpr int32_t HostWatchMilliseconds = 100;

/// What the host's window is like right now.
struct HostWindowState {
    /// False once the host has destroyed the window.
    bool Exists = false;
    /// Mapped, with every ancestor mapped.
    bool Viewable = false;
    int32_t Width = 0;
    int32_t Height = 0;
};

/// A window owned by another program that the saver can look at and draw into.
class HostSurface {
  public:
    virtual ~HostSurface() = default;
    virtual HostWindowState Query() = 0;
    /// Puts `picture` (32-bit RGB) at the window's top left corner.
    virtual void Put(const QImage& picture) = 0;
    /// The window's id on the X server that Qt is connected to, for the server to stretch
    /// frames into it directly; 0 when there is none.
    virtual uint32_t ServerWindow() const { return 0; }
};

/// The figure of the full-screen saver, drawn into the host's window instead of a screen of its
/// own. It shares the full-screen form's geometry, animation step and frame handler; its
/// drawing surface is never shown but holds the back surface, which each frame stretches over
/// the host's window by the stretch rule: the X server does it when it can, else the saver. It
/// neither hides the cursor nor sets the running flag nor reads input.
class HostWindowSaver : public QObject {
    Q_OBJECT

  public:
    /// Starts the figure (settings, random choice, image, phases, geometry) and the watch of
    /// the host. `forThisRun`, when given, changes the stored settings in memory before the
    /// random choice. `engine` and `host` outlive the saver.
    HostWindowSaver(EngineState& engine, HostSurface& host, SettingsForThisRun forThisRun = {});
    ~HostWindowSaver() override;

    TDXDraw* DXDraw;
    TDXTimer* DXTimer;
    std::unique_ptr<TDIB> FrameImage;

    /// One frame: the shared frame handler, then the back surface stretched onto the host.
    void DXTimerTimer(TCustomDXTimer* sender, int32_t lagCount);
    /// Follows the host's window: its size for the next frame, ticking only while it is
    /// viewable, and the end (exit code 0) once it is gone.
    void WatchHost();

    /// Whether the host's window has gone away.
    bool HostGone() const { return hostGone_; }
    /// The host's window as last seen.
    const HostWindowState& Host() const { return hostState_; }
    /// Whether the X server stretches the frames into the host's window.
    bool ServerStretches() const { return presenter_ != nullptr; }

  private:
    void FormCreate();
    void PutFrame();

    EngineState& engine_;
    HostSurface& host_;
    SettingsForThisRun forThisRun_;
    /// The drawing surface needs a form; neither is ever shown.
    QWidget surfaceOwner_;
    QTimer* watch_;
    HostWindowState hostState_;
    std::optional<bool> viewable_;
    bool hostGone_ = false;
    /// The X server's stretch into the host's window, when it can do it.
    std::unique_ptr<XcbPresenter> presenter_;
    /// Else the back surface at the host's size, reused from frame to frame.
    QImage stretched_;
};

/// Blocks SIGTERM and SIGINT in the calling thread and every thread started after it, so that
/// RunHostWindow can take them from a signalfd. Call before the QApplication exists.
void BlockTerminationSignals();

/// Runs the saver in the X11 window `window` (0: the screen's root window) until the host
/// destroys the window or SIGTERM or SIGINT arrive (exit code 0). Returns 1 with a message on
/// stderr when the window does not exist or cannot take a picture.
int RunHostWindow(uint32_t window, const SettingsForThisRun& forThisRun);
