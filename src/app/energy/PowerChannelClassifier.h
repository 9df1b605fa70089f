#pragma once
// Classifies the energy channels of one sampling window: strips the die
// prefix, assigns a category by name, maps the counter state, marks
// duplicate identities and, per die, the root channels whose watts may be
// summed without counting the same energy twice. Pure, no state.
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/energy/PowerChannelEvidence.h"
#include "app/model/PowerChannelReading.h"

namespace kelvara::app {

class PowerChannelClassifier {
public:
    PowerChannelClassifier() = delete;

    static constexpr double kMaxPlausibleWatts = 1000;

    // One reading per evidence, sorted by id.
    static std::vector<PowerChannelReading> classify(const std::vector<PowerChannelEvidence>& evidence);
    static PowerChannelCategory category(const std::string& name);
    // Sum of the included, fresh readings of these categories; 0 for none.
    static double watts(const std::vector<PowerChannelReading>& readings,
                        const std::set<PowerChannelCategory>& categories);

private:
    // (die, name): the die prefix upper-cased and trimmed (or empty), and
    // the upper-cased name without it.
    static std::pair<std::string, std::string> split(const std::string& name);
};

}  // namespace kelvara::app
