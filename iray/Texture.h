#pragma once

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <memory>
#include <string>

namespace Ptv::IRay {

class Context;

/// A texture element of the renderer database, by its name: its gamma,
/// and copies of it. The context is held weakly. (Its image comes with the
/// renderer scene.)
class Texture : public QObject
{
    Q_OBJECT

public:
    using SPtr = std::shared_ptr<Texture>;

    Texture(Context& context, const std::string& name);
    ~Texture() override;

    /// A new texture element named "texture_<seconds>_<counter>" holding no
    /// image; empty when it cannot be stored.
    static SPtr create(Context& context);

    /// A copy of the element under a new unique name made from this one's,
    /// in a counted transaction; empty, with the copy's error logged at
    /// level 1, when the database refuses.
    SPtr clone() const;
    const std::string& getName() const { return m_name; }
    /// 0.0 when the element cannot be read.
    float getGamma() const;
    /// False when the element cannot be edited.
    bool setGamma(float gamma);
    /// 0 the renderer's default (0.0), 1 sRGB (2.2), 2 linear (1.0); any
    /// other mode changes nothing and answers false. A gamma equal to the
    /// current one answers true without editing.
    bool setGammaMode(std::int32_t mode);

private:
    QPointer<Context> m_context;
    std::string m_name;
};

} // namespace Ptv::IRay
