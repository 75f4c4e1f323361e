// Usage statistics and cloud messages over TCP.
#include "NetInternal.h"

void net_do_installbehavior(BYTE*, NetRequest*) {}
void net_do_queryantivirtus(BYTE*, NetRequest*) {}
void net_do_query_upload_file(BYTE*, NetRequest*) {}
int net_on_install_reply(const BYTE*, UINT32, NetRequest*) { return 0; }
int net_on_cloud_reply(const BYTE*, UINT32, NetRequest*) { return 0; }
int net_on_upload_progress(NetRequest*, const WCHAR*, UINT64, UINT64) { return 0; }
