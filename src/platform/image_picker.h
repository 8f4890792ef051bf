#pragma once

// Picking one picture file from the user's disk. The dialog is opened window-modal with
// QFileDialog::open(), so the event loop keeps running (the static getters run a nested loop).
// Tests install a picker of their own.

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace platform {

class ImagePicker {
public:
    // The picked file's path, or nothing when the user cancelled.
    using Done = std::function<void(std::optional<QString> path)>;

    virtual ~ImagePicker() = default;

    // Asks for one picture over the window of `context`. `done` runs once, later, unless
    // `context` is destroyed first.
    virtual void pickImage(QWidget* context, Done done) = 0;

    // The picker in force: a file dialog filtered to pictures unless one was installed.
    static ImagePicker& instance();
    // Installs `picker` (not owned); nullptr restores the file dialog.
    static void install(ImagePicker* picker);
};

} // namespace platform
