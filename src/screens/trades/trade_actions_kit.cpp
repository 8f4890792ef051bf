#include "screens/trades/trade_actions_kit.h"

#include "services/api_exception.h"
#include "widgets/snack_bar.h"

namespace trade_actions {

QString failureText(const std::exception_ptr& error, const QString& fallback) {
    try {
        std::rethrow_exception(error);
    } catch (const ApiException& e) {
        return e.toString();
    } catch (const std::exception& e) {
        return QStringLiteral("Exception: ") + QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Exception: ") + fallback;
    }
}

void replaceSnack(QWidget* host, const QString& text, std::optional<QColor> colour,
                  int durationMs) {
    SnackBar::clear(host);
    SnackBar::Options options;
    options.background = colour;
    options.durationMs = durationMs;
    SnackBar::show(host, text, options);
}

} // namespace trade_actions
