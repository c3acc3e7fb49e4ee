// The drawing surface on Qt: a widget holding an off-screen back surface that takes the frame
// image and shows it over the widget's area, in a window or over the whole screen.
#pragma once

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

#include "present/dxdraw.h"

class TDIB;

/// The drawing surface. Full-screen use covers the whole primary screen with the widget's
/// top-level window (other screens get black windows) and shows the back surface stretched over
/// it; the display mode itself is never changed.
class TDXDraw : public QWidget, public TDXDrawControl {
    Q_OBJECT

  public:
    explicit TDXDraw(QWidget* parent);
    ~TDXDraw() override;

    void Initialize() override;
    void ClearSurface(uint32_t color) override;
    void LoadImage(const TDIB& image) override;
    void Present() override;

    /// The back surface as it stands (for tests and repaints).
    const QImage& BackSurface() const { return backSurface_; }

    /// Called with the widget coordinates of every mouse movement over the surface.
    std::function<void(int x, int y)> OnMouseMove;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

    bool HasForm() const override;
    void ControlSize(int32_t& width, int32_t& height) const override;
    void TakeFullScreen() override;
    void ReleaseFullScreen() override;
    bool FullScreenShown() const override;
    void CreateBackSurface(int32_t width, int32_t height) override;
    void ReleaseBackSurface() override;
    bool HasBackSurface() const override;

  private:
    void GrabInput();
    QRect TargetRect() const;

    QImage backSurface_;
    bool autoInitializeTried_ = false;
    std::vector<QWidget*> blackScreens_;
};
