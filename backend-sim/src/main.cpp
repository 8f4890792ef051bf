// The stand-in back end of the Brenvox terminal: a simulated broker over loopback HTTP.

#include "server.h"

#include <QString>
#include <QStringList>

#include <malloc.h>

#include <csignal>
#include <cstdio>
#include <iostream>

namespace {

// Used when no --api-key is given; the terminal's test and run set-ups pass theirs.
constexpr char kDefaultApiKey[] =
    "3f9c1a7e5b2d4c6e8a0f1b3d5c7e9a2b4d6f8a0c2e4b6d8f0a1c3e5b7d9f1a3c";

void usage() {
    std::cerr << "usage: backend-sim [--port N] [--seed N] [--api-key KEY] [--control] "
                 "[--still-clock MS]\n";
}

} // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    // Request bodies of up to a mebibyte are read by any of 128 workers. With glibc's
    // self-raising threshold, such a buffer comes from the worker's arena after the first one
    // is freed, and the arenas keep what they once held: a few hundred large requests left the
    // process hundreds of mebibytes bigger while holding none of them. A fixed threshold maps
    // every large buffer on its own and gives it back when it is freed.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    int port = 0;
    sim::ServerConfig config;
    config.apiKey = QString::fromLatin1(kDefaultApiKey);
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        auto value = [&]() -> QString {
            if (i + 1 >= argc) {
                usage();
                std::exit(2);
            }
            return QString::fromLocal8Bit(argv[++i]);
        };
        bool ok = true;
        if (arg == QLatin1String("--port"))
            port = value().toInt(&ok);
        else if (arg == QLatin1String("--seed"))
            config.seed = value().toULongLong(&ok);
        else if (arg == QLatin1String("--api-key"))
            config.apiKey = value();
        else if (arg == QLatin1String("--control"))
            config.control = true;
        else if (arg == QLatin1String("--still-clock"))
            config.stillClockMs = value().toLongLong(&ok);
        else if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            usage();
            return 0;
        } else
            ok = false;
        if (!ok || port < 0 || config.stillClockMs < 0 || port > 65535 || config.apiKey.isEmpty()) {
            usage();
            return 2;
        }
    }

    sim::SimServer server(config);
    const int bound = server.bind(port);
    if (bound < 0) {
        std::cerr << "backend-sim: cannot listen on 127.0.0.1:" << port << "\n";
        return 1;
    }
    const auto& broker = server.broker();
    std::printf("port %d\n", bound);
    std::printf("api-key %s\n", config.apiKey.toLatin1().constData());
    std::printf("demo %s %s\n", broker.demoEmail().toUtf8().constData(),
                broker.demoPassword().toUtf8().constData());
    std::printf("listening on http://127.0.0.1:%d/api%s\n", bound,
                config.control ? " (control API on /control)" : "");
    std::fflush(stdout);
    return server.listen() ? 0 : 1;
}
