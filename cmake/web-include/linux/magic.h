// The kernel file systems' type numbers (statfs f_type) the store tells apart, for emscripten,
// which has no kernel headers. Its file systems are none of these.
#pragma once
#define SYSFS_MAGIC 0x62656572
#define PROC_SUPER_MAGIC 0x9fa0
#define CGROUP_SUPER_MAGIC 0x27e0eb
#define CGROUP2_SUPER_MAGIC 0x63677270
#define DEBUGFS_MAGIC 0x64626720
#define SECURITYFS_MAGIC 0x73636673
#define DEVPTS_SUPER_MAGIC 0x1cd1
