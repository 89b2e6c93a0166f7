#include "cloud/QVCloundUser.h"

QVCloundUser *QVCloundUser::sharedClient()
{
    static QVCloundUser *instance = new QVCloundUser;
    return instance;
}
