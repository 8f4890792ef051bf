#pragma once

#include <QJsonObject>
#include <QString>
#include <QVector>

namespace sim {

// One tradable instrument as the broker configures it.
struct Instrument {
    QString symbol;
    QString displayName;
    QString category; // "Forex", "Crypto", "Indices", "Commodities"
    QString baseCurrency;
    QString quoteCurrency; // profit currency
    int digits = 5;
    double contractSize = 100000;
    double minLot = 0.01;
    double maxLot = 100;
    double lotStep = 0.01;
    int spreadStd = 10;       // points
    int spreadRaw = 2;        // points
    double commissionStd = 0; // USD per lot, round turn
    double commissionRaw = 0;
    double swapLong = 0;   // USD per lot and night
    double swapShort = 0;  // USD per lot and night
    int tripleSwapDay = 3; // 1 = Monday ... 7 = Sunday; 0 = none (charged every night)
    int maxLeverage = 500;
    double startPrice = 1;          // centre of the random walk
    double dailyVolatility = 0.005; // relative, one standard deviation per day

    double point() const;
    bool isForex() const { return category == QLatin1String("Forex"); }
    bool isCrypto() const { return category == QLatin1String("Crypto"); }
    QString marginMode() const;
    QJsonObject details() const;
};

// The 34 instruments in catalogue order (Forex, Crypto, Indices, Commodities).
const QVector<Instrument>& instruments();

// Index into instruments() of an upper-cased symbol, -1 when unknown.
int instrumentIndex(const QString& symbol);

// Pricing schedule of an account kind: raw-spread accounts get the tight spread and pay
// commission; standard and demo accounts get the wide spread without commission.
enum class PriceTier { standard, raw };
PriceTier tierForAccountType(const QString& typeCode);
int spreadPoints(const Instrument& ins, PriceTier tier);
double commissionPerLot(const Instrument& ins, PriceTier tier);

} // namespace sim
