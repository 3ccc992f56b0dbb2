#pragma once
// Raster effects applied to layers of one panel, undoably: Gaussian, motion
// and radial blur, invert, brightness and contrast, hue and saturation. The
// base keeps a whole copy of each layer before the effect and, from the
// first undo on, one after it, so undo and redo swap layers instead of
// computing again. With a selection the effect is mixed in by the mask's
// alpha. The effect classes spread their tiles over Dispatch::apply.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Commands/PanelCommand.h"

class Effect;
class Layer;

class EffectCommand : public PanelCommand {
public:
    EffectCommand(const std::string& panelUuid, const std::vector<std::string>& layerUuids);
    ~EffectCommand() override;

    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override;

    // Applies the effect to one layer of the panel in place.
    virtual void apply(const std::string& layerUuid) = 0;

protected:
    using MakeEffect = std::function<std::unique_ptr<Effect>(std::shared_ptr<Layer> source,
                                                             std::shared_ptr<Layer> target,
                                                             std::shared_ptr<Layer> mask)>;
    // The shared body of apply: runs the effect that make builds unless skip
    // is set, then mixes the result into the layer.
    // Puts fresh copies of the saved layers (before_ on undo, after_ on
    // redo) in the layers' places.
    void swapInCopies(Operation operation);
    void runEffect(const std::string& layerUuid, bool skip,
                   const MakeEffect& make);

    std::vector<std::string> layerUuids_;
    std::vector<std::shared_ptr<Layer>> before_;
    std::vector<std::shared_ptr<Layer>> after_;
};

class EffectGaussianBlurCommand : public EffectCommand {
public:
    EffectGaussianBlurCommand(const std::string& panelUuid, const std::vector<std::string>& layerUuids,
                              float radius);
    ~EffectGaussianBlurCommand() override;
    void apply(const std::string& layerUuid) override;
    void label(std::string& out) override;

private:
    float radius_;
};

class EffectMotionBlurCommand : public EffectCommand {
public:
    EffectMotionBlurCommand(const std::string& panelUuid, const std::vector<std::string>& layerUuids, float radius,
                            float angle);
    ~EffectMotionBlurCommand() override;
    void apply(const std::string& layerUuid) override;
    void label(std::string& out) override;

private:
    float radius_;
    float angle_;
};

class EffectRadialBlurCommand : public EffectCommand {
public:
    EffectRadialBlurCommand(const std::string& panelUuid, const std::vector<std::string>& layerUuids, float zoom,
                            float rotation, float offsetX, float offsetY);
    ~EffectRadialBlurCommand() override;
    void apply(const std::string& layerUuid) override;
    void label(std::string& out) override;

private:
    float zoom_;
    float rotation_;
    float offsetX_;
    float offsetY_;
};

class EffectInvertCommand : public EffectCommand {
public:
    EffectInvertCommand(const std::string& panelUuid, const std::vector<std::string>& layerUuids);
    ~EffectInvertCommand() override;
    void apply(const std::string& layerUuid) override;
    void label(std::string& out) override;
};

class EffectBrightnessContrastCommand : public EffectCommand {
public:
    EffectBrightnessContrastCommand(const std::string& panelUuid, const std::vector<std::string>& layerUuids,
                                    float brightness, float contrast);
    ~EffectBrightnessContrastCommand() override;
    void apply(const std::string& layerUuid) override;
    void label(std::string& out) override;

private:
    float brightness_;
    float contrast_;
};

class EffectHueSaturationCommand : public EffectCommand {
public:
    EffectHueSaturationCommand(const std::string& panelUuid, const std::vector<std::string>& layerUuids, float hue,
                               float saturation, float lightness);
    ~EffectHueSaturationCommand() override;
    void apply(const std::string& layerUuid) override;
    void label(std::string& out) override;

private:
    float hue_;
    float saturation_;
    float lightness_;
};
