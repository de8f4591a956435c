#pragma once
// CGraphicsState: the graphics-state operations of IGraphicsState over a GraphicsStateRaster.
// Every raster image model is one (through a virtual base, so the model holds one state), and
// it also stands alone, as the copy of a model's state that the model hands out. Operations
// that forward to others (Scale, MoveBy, MoveTo with numbers, SetOrigin) call them through the
// interface, so an overriding class sees the calls.

#include "imaging/graphicsstate/GraphicsStateRaster.h"
#include "imaging/graphicsstate/IGraphicsState.h"

class CGraphicsState : public virtual IGraphicsState, public GraphicsStateRaster {
public:
    // A new pen record and S = D.
    CGraphicsState() noexcept;
    // Copies S and the pen record; the colours are shared with the source.
    CGraphicsState(const CGraphicsState&) = default;
    CGraphicsState& operator=(const CGraphicsState&) = default;
    ~CGraphicsState() override = default;

    void ResetMatrix() override;
    GraphicsMatrix GetMatrix() const override;
    GraphicsMatrix GetTransform() const override;
    const GraphicsMatrix& GetDeviceMatrix() const override;
    void SetOrigin(Vector2 p) override;
    double GetLineWidth() const override;
    std::shared_ptr<IColor> GetPenColor() const override;
    std::shared_ptr<IColor> GetFillColor() const override;
    Vector2 GetCurrentPoint() const override;
    std::uint8_t GetPenMode() const override;
    StrokeAlignment GetStrokeAlignment() const override;
    void SetDeviceMatrix(const GraphicsMatrix& m) override;
    void Concat(const GraphicsMatrix& m) override;
    void ConcatDevice(const GraphicsMatrix& m) override;
    void Scale(double sx, double sy) override;
    using IGraphicsState::Scale;
    void Scale(Vector2 v) override;
    void ScaleX(double s) override;
    void ScaleY(double s) override;
    void Rotate(double angle) override;
    void Translate(double dx, double dy) override;
    void Translate(Vector2 v) override;
    void TranslateX(double dx) override;
    void TranslateY(double dy) override;
    void SetLineWidth(double width) override;
    void SetPenColor(std::shared_ptr<IColor> color) override;
    void SetFillColor(std::shared_ptr<IColor> color) override;
    void MoveBy(double dx, double dy) override;
    void MoveBy(Vector2 v) override;
    void MoveTo(double x, double y) override;
    void MoveTo(Vector2 p) override;
    void SetPenMode(std::uint8_t mode) override;
    void SetStrokeAlignment(StrokeAlignment alignment) override;
};
