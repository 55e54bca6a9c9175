# The Debian packages, made by CPack from the install rules' two components (scripts/package.sh):
#   converter         the programs, their manual pages and completion, the desktop entry and icon;
#                     Depends worked out by dpkg-shlibdeps from the programs' shared libraries,
#                     the ODBC drivers the converter talks through as Recommends
#   norvak-store-dev  the store library for kiosk builds: static libraries, headers, pkg-config file
# The version is the project's (project(VERSION) in the top CMakeLists.txt).
set(CONVERTER_PACKAGE_MAINTAINER "Converter maintainers <maintainers@users.noreply.c-seed-b53e0490.example>"
    CACHE STRING "Maintainer field of the Debian packages")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME converter)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${CONVERTER_PACKAGE_MAINTAINER})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL converter store_dev)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SOURCE converter)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

set(CPACK_DEBIAN_CONVERTER_PACKAGE_NAME converter)
set(CPACK_DEBIAN_CONVERTER_PACKAGE_SECTION database)
set(CPACK_DEBIAN_CONVERTER_PACKAGE_SHLIBDEPS ON)
# Qt finds its display plugins at run time, so no shared library names them.
if(TARGET converter)
  set(CPACK_DEBIAN_CONVERTER_PACKAGE_DEPENDS qt6-qpa-plugins)
endif()
set(CPACK_DEBIAN_CONVERTER_PACKAGE_RECOMMENDS
    "odbc-mariadb, tdsodbc, odbc-postgresql, libsqliteodbc, fonts-liberation")
set(CPACK_COMPONENT_CONVERTER_DESCRIPTION
    "copies Pictera and Norvak databases between ODBC data sources
The MySQL to SQL Server converter copies the nine tables of a Pictera (image
capture) or Norvak (cash-dispensing kiosk) database from a MySQL or MariaDB
source to a SQL Server destination through FreeTDS, or between any of MariaDB,
PostgreSQL and SQLite, with live counts, cancel, resume and a verify of each
table. It has a window (converter) and a command line (converter-cli).
.
norvak-host checks a Norvak database with one dispense cycle of the kiosk
software; scramble-password prints the stored form of a kiosk's database
password.")

set(CPACK_DEBIAN_STORE_DEV_PACKAGE_NAME norvak-store-dev)
set(CPACK_DEBIAN_STORE_DEV_PACKAGE_SECTION libdevel)
# The libraries are static: a kiosk program that links them needs these at its own build, the
# native engines' client libraries only where the build has those engines.
set(store_dev_depends "unixodbc-dev, libfmt-dev")
if(CONVERTER_ENGINE_MARIADB)
  string(APPEND store_dev_depends ", libmariadb-dev")
endif()
if(CONVERTER_ENGINE_SQLITE)
  string(APPEND store_dev_depends ", libsqlite3-dev")
endif()
set(CPACK_DEBIAN_STORE_DEV_PACKAGE_DEPENDS "${store_dev_depends}")
set(CPACK_COMPONENT_STORE_DEV_DESCRIPTION
    "Norvak transaction store library for kiosk software
The Norvak transaction store (TTransactionDB, TNorvakDB) posts a kiosk's
transactions, card balances, cassette counts and device settings into a
Norvak database through ODBC, MariaDB Connector/C or SQLite. This package
holds its static libraries, with the schema check, data-access layer and
support library they are built on, their headers and a pkg-config file
(norvak-store).")

# Each package's copyright and changelog, only in the packages (components installed one by one).
string(TIMESTAMP CONVERTER_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(changelog.in ${CMAKE_CURRENT_BINARY_DIR}/changelog @ONLY)
add_custom_command(
  OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
  COMMAND gzip -9nc ${CMAKE_CURRENT_BINARY_DIR}/changelog > ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog
  VERBATIM)
add_custom_target(package-changelog ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
foreach(component converter store_dev)
  string(TOUPPER ${component} name)
  install(FILES copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_DEBIAN_${name}_PACKAGE_NAME}
          COMPONENT ${component} EXCLUDE_FROM_ALL)
endforeach()

include(CPack)
