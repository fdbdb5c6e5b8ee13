#pragma once

#include <QObject>

#include <memory>
#include <string>

namespace Ptv::IRay {

class Canvas;
class Context;

/// An "Image" element of the renderer database. Its pixels come from a
/// file, which the renderer loads, or from a pixel buffer of the program
/// that the renderer reads in place. Built under a name, it attaches to the
/// element of that name or creates (and later removes) one.
class Image : public QObject
{
    Q_OBJECT

public:
    using SPtr = std::shared_ptr<Image>;

    Image(Context* context, const std::string& name);
    ~Image() override;

    const std::string& getName() const;
    /// The buffer shown, empty for a file image.
    std::shared_ptr<Canvas> getCanvas() const;
    /// The file set through this object, else the one the element reports.
    std::string getFilename() const;
    /// Shows the buffer; the one already held answers true at once. False
    /// (the buffer kept, the file forgotten) when the renderer refuses it.
    /// A slot's exception (at the announcement, or at the transaction's)
    /// reaches the caller, the image left as it was.
    bool setCanvas(const std::shared_ptr<Canvas>& canvas);
    /// Loads the file; the path already set answers true at once.
    bool setFile(const std::string& path);

    class Data;

Q_SIGNALS:
    void signalCanvasAboutToChanged();
    void signalCanvasChanged();

private:
    Data* m_data;
};

} // namespace Ptv::IRay
