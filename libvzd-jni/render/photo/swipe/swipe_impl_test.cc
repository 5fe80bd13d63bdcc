#include "render/photo/swipe/swipe_impl.h"

#include <gtest/gtest.h>
