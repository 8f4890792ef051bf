/*
 * Gives the header's extern order-intent provider its single definition, so all includers share
 * one object.
 */
#include "providers/chart_order_intent.h"

const state::NotifierProvider<ChartOrderIntentNotifier>
    chartOrderIntentProvider(QStringLiteral("chartOrderIntentProvider"));
