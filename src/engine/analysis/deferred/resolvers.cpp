// The public deferred resolvers around the shared resolution body.
#include "engine/analysis/deferred/resolvers.hpp"
