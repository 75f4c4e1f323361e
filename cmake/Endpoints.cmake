# Where the network library finds the vendor's services. A vendor sets its own when it builds.
set(TORVANE_SERVER_ADDRESS "127.0.0.1" CACHE STRING "IPv4 address of the vendor's login server (UDP 10081)")
set(TORVANE_STAT_HOST "localhost" CACHE STRING "Host name of the usage-statistics endpoint (TCP 10081)")
set(TORVANE_CLOUD_HOST "localhost" CACHE STRING "Host name of the cloud-scan endpoint (TCP 10083)")
