// The FreeType modules that the product's fonts need: TrueType outlines in SFNT files,
// their glyph names, and the anti-aliasing rasterizer.
FT_USE_MODULE(FT_Module_Class, tt_driver_class)
FT_USE_MODULE(FT_Module_Class, sfnt_module_class)
FT_USE_MODULE(FT_Module_Class, psnames_module_class)
FT_USE_MODULE(FT_Renderer_Class, ft_smooth_renderer_class)
