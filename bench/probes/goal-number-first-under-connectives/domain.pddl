(define (domain recipe) (:requirements :fluents)
 (:functions (eggs) (flour))
 (:action add-egg :parameters () :precondition (and) :effect (increase (eggs) 1))
 (:action add-flour :parameters () :precondition (and) :effect (increase (flour) 1)))
