/*
 * Asks for one picture through a file dialog and hands the chosen path to a callback. pickImage
 * returns while the dialog is still open, and the answer arrives later through the dialog's
 * finished signal. instance() gives the installed picker, or else one dialog picker shared by the
 * process.
 */
#include "platform/image_picker.h"

#include <QFileDialog>
#include <QPointer>
#include <QStandardPaths>

namespace platform {

namespace {

class FileDialogPicker final : public ImagePicker {
public:
    void pickImage(QWidget* context, Done done) override {
        QWidget* window = context ? context->window() : nullptr;
        const QStringList pictures =
            QStandardPaths::standardLocations(QStandardPaths::PicturesLocation);
        auto* dialog =
            new QFileDialog(window, QStringLiteral("Select a picture"), pictures.value(0),
                            QStringLiteral("Images (*.jpg *.jpeg *.png *.webp)"));
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // Turns null when the context is destroyed, so that a callback tied to that widget is not
        // run after it.
        QPointer<QWidget> guard(context);
        // `finished` comes once for both outcomes; the dialog is deleted after it.
        QObject::connect(dialog, &QDialog::finished, dialog,
                         [dialog, guard, done = std::move(done)](int result) {
                             if (!guard)
                                 return;
                             const QStringList files = dialog->selectedFiles();
                             // Accepting without a file counts as cancelling.
                             if (result == QDialog::Accepted && !files.isEmpty())
                                 done(files.first());
                             else
                                 done(std::nullopt);
                         });
        dialog->open();
    }
};

// Not owned, so whoever installs a picker must take it out before destroying it.
ImagePicker* installed = nullptr;

} // namespace

ImagePicker& ImagePicker::instance() {
    static FileDialogPicker dialogPicker;
    return installed ? *installed : dialogPicker;
}

void ImagePicker::install(ImagePicker* picker) {
    installed = picker;
}

} // namespace platform
