#pragma once
// The constants both hosts give the power-flow diagram.
namespace kelvara::app {

struct PowerFlowGeometry {
    double height = 180;      // canvas
    double nodeWidth = 44;    // every tile column
    double nodeHeight = 148;  // a single node's tile and band
    double gap = 8;           // between columns
    double visibleWatts = 0.1;  // below: no flow
};

}  // namespace kelvara::app
