// Snaptiles: the compact picture of one road-graph cell that the Java side
// snaps positions to, built from a loaded cell (or taken as stored with it),
// and the localization of its road names.
#ifndef VZD_OFFLINE_ROUTING_CONTROLLER_SNAPTILE_BUILDER_H_
#define VZD_OFFLINE_ROUTING_CONTROLLER_SNAPTILE_BUILDER_H_

#include "offline/common/status.h"
#include "offline/routing/describer/localization.h"
#include "offline/routing/proto/routing_protos.sx.h"
#include "offline/routing/store/rcell.h"
#include "wendric/offline/client/proto/routile_snaptile.sx.h"
#include "wendric/offline/client/proto/routile_snaptile_metadata.sx.h"

namespace carmo_vzd_offline {
namespace routing {

// Fills the empty `out` from `cell` of the dataset `entry`. An incomplete
// cell, or a stored snaptile that cannot be read, gives code 2.
common::Status BuildSnaptile(RCell* cell, const DatasetEntry& entry, wendric::Snaptile* out);

// Gives every segment the formatted names of its name set in its country,
// in the localizer's language. Indexes out of range give code 2.
common::Status LocalizeSnaptileNames(wendric::Localization* localizer, wendric::Snaptile* snaptile);

// The snaptile metadata a dataset known only by its routile metadata has.
void ConvertRoutileMetadata(const wendric::RoutileDatasetMetadata& routile,
                            wendric::SnaptileDatasetMetadata* out);

}  // namespace routing
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_ROUTING_CONTROLLER_SNAPTILE_BUILDER_H_
