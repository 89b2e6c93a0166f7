#pragma once

#include <QColor>
#include <QImage>
#include <QString>

// An image with a template mark: a template image is a shape (only its transparency counts)
// that may be tinted in any colour. Copies share their pixels until one is drawn into.
class PresetImage
{
public:
    PresetImage() = default;
    explicit PresetImage(QImage pixels, bool isTemplate = false)
        : m_pixels(std::move(pixels)), m_isTemplate(isTemplate)
    {
    }

    // An image of the application's resources by name; a null image when there is none.
    static PresetImage named(const QString &name);

    const QImage &pixels() const { return m_pixels; }
    bool isTemplate() const { return m_isTemplate; }
    bool isNull() const { return m_pixels.isNull(); }

    // A template image comes back as a new, non-template copy whose drawn pixels all take the
    // colour while their transparency stays; any other image comes back as it is (the same
    // pixels, untinted). The receiver never changes.
    PresetImage image(const QColor &tintColor) const;

private:
    QImage m_pixels;
    bool m_isTemplate = false;
};

// A template copy of the image; the argument keeps its own mark.
PresetImage templated(const PresetImage &image);
