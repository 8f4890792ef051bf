#pragma once

// Whether the operating system prefers a dark appearance. Qt 6.4 has no colour-scheme query, so
// the answer follows the lightness of the platform palette's window colour, and a change of the
// platform palette announces a new answer. Tests set the answer themselves.

#include <QObject>

#include <optional>

namespace platform {

class SystemAppearance : public QObject {
    Q_OBJECT
public:
    static SystemAppearance& instance();

    bool prefersDark() const;

    // Replaces the platform's answer (tests); nullopt returns to the platform.
    void setOverride(std::optional<bool> dark);

signals:
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SystemAppearance();
    std::optional<bool> override_;
    bool lastAnswer_ = true;
};

} // namespace platform
