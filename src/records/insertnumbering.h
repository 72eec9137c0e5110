#pragma once
// The picture store of record insertion and saving (picturestore.h).
#include "records/picturestore.h"
