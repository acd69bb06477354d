; A numeric domain: a truck drives between depots and burns fuel.
(define (domain fuel-truck)
  (:requirements :typing :fluents)
  (:types depot)
  (:predicates (truck-at ?d - depot) (road ?a ?b - depot))
  (:functions (fuel) (distance ?a ?b - depot) (fuel-used))
  (:action drive
    :parameters (?a ?b - depot)
    :precondition (and (truck-at ?a) (road ?a ?b)
                       (>= (fuel) (distance ?a ?b)))
    :effect (and (truck-at ?b) (not (truck-at ?a))
                 (decrease (fuel) (distance ?a ?b))
                 (increase (fuel-used) (distance ?a ?b))))
  (:action refuel
    :parameters (?a - depot)
    :precondition (and (truck-at ?a) (< (fuel) 10))
    :effect (assign (fuel) 20)))
