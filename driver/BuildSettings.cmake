# Every setting that differs between boards or releases. Nothing else in the tree repeats these.

set(VEMO_BOARD_MODEL "VM-X570 Oro")            # the model that capsules must name
set(VEMO_FIRMWARE_VERSION "4023")               # shown on the POST screen and in setup
set(VEMO_BUILD_DATE "")                         # empty: the day of the build, MM/DD/YYYY
set(VEMO_VENDOR "Vemo")

# The identity that the driver's own ACPI table (the boot-logo table) carries.
set(VEMO_ACPI_OEM_ID "KORVEN")                 # up to 6 characters
set(VEMO_ACPI_OEM_TABLE_ID "M R V ")           # up to 8 characters

# Every stored setup password is encoded with this multiplier: changing it makes old
# passwords unreadable. It must be above 0x7E.
set(VEMO_PASSWORD_MULTIPLIER 0x5A3D)

# The password that unlocks a console locked by the platform. A board ships its own.
set(VEMO_CONSOLE_LOCK_PASSWORD "Qw7Tz2Rk9Lm")    # 11 characters

# Internet update: the hosts to ask, in order, and the resolver. The defaults are reserved
# test names and an address inside the emulator's own network.
set(VEMO_UPDATE_HOSTS "update.vemo.test;mirror.vemo.test")
set(VEMO_UPDATE_INDEX_PATH "/vemo/index.txt")
set(VEMO_DNS_RESOLVER "10.0.2.3")

# The two certificates the secure-boot page marks as known, by the SHA-256 digest of their DER
# bytes. These are the emulator's enrolled key-exchange and signature-database certificates; a
# board ships its own.
set(VEMO_KNOWN_CERTIFICATE_DIGEST_1 "e8e95f0733a55e8bad7be0a1413ee23c51fcea64b3c8fa6a786935fddcc71961")
set(VEMO_KNOWN_CERTIFICATE_DIGEST_2 "48e99b991f57fc52f76149599bff0a58c47154229b9f8d603ac40d3500248507")

# Capsule images: the GUID-defined sections whose extraction protocol the image walk may call
# (here the platform's LZMA extraction). Others are passed over.
set(VEMO_CAPSULE_EXTRACTION_GUIDS "EE4E5898-3914-4259-9D6E-DC7BD79403CF")

# Firmware update: the size of a whole flash image. The flash service reads this many bytes from
# the image it is given, so a capsule file that holds less is refused before it is offered.
set(VEMO_FLASH_IMAGE_SIZE 0x1000000)
