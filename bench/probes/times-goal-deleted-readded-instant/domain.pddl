(define (domain stock3)
  (:requirements :strips :timed-initial-literals)
  (:predicates (stocked) (supplier))
  (:action restock
    :parameters ()
    :precondition (supplier)
    :effect (stocked)))
