#pragma once

// The words for an action as its request makes it, for the window that tells how it ended when
// the page that pressed says nothing better: "BUY EURUSD 0.01 lot" on account #1000234, "Close
// trade #12", "Transfer $100.00". Only the fields that name the action are read; a password or a
// code in a body is never looked at.

#include "services/action_keys.h"

class ApiRequest;

ActionLabel requestLabel(const ApiRequest& request);

// The cancel that "Execute Now" sends first: its trade goes out only when the cancel is done within
// its deadline, so an end that comes later says that no trade was opened.
ActionLabel executeNowCancelLabel(const QString& orderId, const QString& side,
                                  const QString& symbol, double volume);

// "0.01 lot", "1.50 lots": a volume as the words say it.
QString lotsWords(double volume);
// "$100.00"
QString dollarsWords(double amount);
