# Every dependency comes from Debian's packages (scripts/install-deps.sh).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

# Two sets: the base libraries every program may use, and the windowing ones (GTK behind them),
# which only the window module and the tests that open windows link.
find_package(wxWidgets 3.2 REQUIRED COMPONENTS xml net base)
set(vostrel_wx_base_libraries ${wxWidgets_LIBRARIES})
find_package(wxWidgets 3.2 REQUIRED COMPONENTS webview richtext aui html xrc qa xml adv core net base)
add_library(vostrel_wx_base INTERFACE)
# wx headers are not ours: keep their warnings out of our build.
target_include_directories(vostrel_wx_base SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(vostrel_wx_base INTERFACE ${wxWidgets_DEFINITIONS})
target_compile_options(vostrel_wx_base INTERFACE ${wxWidgets_CXX_FLAGS})
target_link_libraries(vostrel_wx_base INTERFACE ${vostrel_wx_base_libraries})
# The web view library (WebKit and a hundred libraries behind it) is not linked: the web item loads
# it on first use (gui/loader/web_view_library.h). Tests that name its classes link it.
set(vostrel_wx_libraries ${wxWidgets_LIBRARIES})
list(FILTER vostrel_wx_libraries EXCLUDE REGEX "webview")
find_library(VOSTREL_WX_WEBVIEW_LIBRARY NAMES wx_gtk3u_webview-3.2 REQUIRED)
add_library(vostrel_wx INTERFACE)
target_link_libraries(vostrel_wx INTERFACE vostrel_wx_base ${vostrel_wx_libraries})
add_library(vostrel_wx_webview INTERFACE)
target_link_libraries(vostrel_wx_webview INTERFACE ${VOSTREL_WX_WEBVIEW_LIBRARY})

find_package(CURL REQUIRED)
find_package(OpenSSL 3 REQUIRED)
pkg_check_modules(GMPXX REQUIRED IMPORTED_TARGET gmpxx gmp)
pkg_check_modules(GLIB REQUIRED IMPORTED_TARGET glib-2.0 gio-2.0)
# The X protocol without Xlib, whose error handler is one for the whole process (GTK keeps its own).
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
find_path(ASPELL_INCLUDE_DIR aspell.h REQUIRED)
find_library(ASPELL_LIBRARY aspell REQUIRED)
add_library(vostrel_aspell INTERFACE)
target_include_directories(vostrel_aspell SYSTEM INTERFACE ${ASPELL_INCLUDE_DIR})
target_link_libraries(vostrel_aspell INTERFACE ${ASPELL_LIBRARY})
find_package(Boost REQUIRED)
# Update archives are read by the updater itself, from the central directory unzip reads, and
# inflated with zlib.
find_package(ZLIB REQUIRED)
# The depth guard of XML read from outside parses with expat itself, as wxWidgets does.
find_package(EXPAT REQUIRED)
