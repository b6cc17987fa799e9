#pragma once

#include "links/address_list.h"
#include "settings/inet_address.h"

// Where frames go on the network: the endpoint of every device address, and the endpoint the
// network link sends to now. Every destination value comes from the table.
struct RoutingState {
    EndpointTable endpoint_table{};
    NetworkAddress current_destination = 0;
};
