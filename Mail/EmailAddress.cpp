/*
 * Keeps address and name exactly as given; neither is checked here.
 */
#include "Mail/EmailAddress.h"

EmailAddress::EmailAddress(QString const& address, QString const& name) : mName(name), mAddress(address) {}

EmailAddress::~EmailAddress() = default;
