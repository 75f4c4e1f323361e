# Window bases (header-only templates over our window class library) and the controls toolkit.
list(APPEND TORVANE_GUI_LIBS platform_atlwtl)
