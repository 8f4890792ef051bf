#include "providers/selected_account.h"

qint64 initialSelectedAccountId = 0;
